#!/usr/bin/env bash
# Counts the instructions the program and the bare Qt window execute up to the end of
# their first paint (callgrind, which counts the same on a busy machine as on a quiet one),
# phase by phase, and prints them side by side as one table.
#
#   bash bench/profile_first_frame.sh            (after bench/run.sh has built build-bench/)
#
# Needs valgrind and Xvfb. The profiles stay in the folder printed at the end
# (callgrind_annotate --inclusive=yes FILE shows everything in them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d /tmp/classroom-profile-XXXXXX)

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done

# Runs one program under callgrind until its first paint has returned (the profile is
# written then), then ends it. $1 name, $2 the paint handler, $3 the program.
profile() {
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --callgrind-out-file="$out/$1.%p" \
    --dump-after="$2" "$3" >"$out/$1.log" 2>&1 &
  local pid=$!
  for _ in $(seq 600); do compgen -G "$out/$1.*.1" >/dev/null && break; sleep 0.2; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  local dump
  dump=$(compgen -G "$out/$1.*.1" | head -1)
  [ -n "$dump" ] || { echo "no profile of $1" >&2; exit 1; }
  callgrind_annotate --inclusive=yes --threshold=100 "$dump" >"$out/$1.txt"
}
profile program 'THostWidget::paintEvent*' build-bench/classroom-map
profile bare '*PlainWindow::paintEvent*' build-bench/bench/bare-window

# The inclusive count of the first function whose name starts with $2, in profile $1.
count() {
  awk -v f="$2" '{ line = $0; sub(/^ *[0-9,]+ \([ 0-9.]+%\) +[^:]*:/, "", line);
                   if (index(line, f) == 1) { gsub(/,/, "", $1); print $1; exit } }' "$out/$1.txt"
}
total() { awk '/PROGRAM TOTALS/ { gsub(/,/, "", $1); print $1; exit }' "$out/$1.txt"; }

row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
m() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }

p_total=$(total program); b_total=$(total bare)
p_link=$(count program "_dl_start "); b_link=$(count bare "_dl_start ")
p_main=$(count program "main "); b_main=$(count bare "main ")
p_app=$(count program "QApplication::QApplication("); b_app=$(count bare "QApplication::QApplication(")
p_init=$(count program "TApplication::Initialize("); p_form=$(count program "TForm1::TForm1(")
p_pin=$(count program "PinFontFiles(")
p_show=$(count program "QWidget::setVisible("); b_show=$(count bare "QWidget::setVisible(")
p_paint=$(count program "THostWidget::paintEvent("); b_paint=$(count bare "(anonymous namespace)::PlainWindow::paintEvent(")
p_decode=$(count program "(anonymous namespace)::Decode("); p_buttons=$(count program "TSpeedButton::Paint(")
p_text=$(count program "Backend::TextExtent(")
p_run=$(count program "TApplication::Run("); b_exec=$(count bare "QApplication::exec(")

echo "| phase (instructions up to the end of the first paint) | program | bare Qt window |"
echo "|---|---|---|"
row "before main: loading and linking the libraries" "$(m "$p_link")" "$(m "$b_link")"
row "QApplication made" "$(m "$p_app")" "$(m "$b_app")"
row "the program's own start: font pinning / the rest" "$(m "$p_pin") / $(m $((p_init - p_app - p_pin)))" "-"
row "the main window built from its description" "$(m "$p_form")" "-"
row "window shown (QWidget::setVisible)" "$(m "$p_show")" "$(m "$b_show")"
row "event loop up to the first paint" "$(m $((p_run - p_show - p_paint)))" "$(m $((b_exec - b_paint)))"
row "first paint" "$(m "$p_paint")" "$(m "$b_paint")"
row "… of which the map's decode" "$(m "$p_decode")" "-"
row "… of which the toolbar's buttons (text measured: $(m "$p_text"))" "$(m "$p_buttons")" "-"
row "everything else in main" "$(m $((p_main - p_init - p_form - p_run)))" "$(m $((b_main - b_app - b_show - b_exec)))"
row "total" "$(m "$p_total")" "$(m "$b_total")"
awk -v a="$p_total" -v b="$b_total" 'BEGIN { printf "| total, program ÷ bare | %.2f | |\n", a / b }'
echo "Profiles: $out" >&2

#!/usr/bin/env bash
# Counts, phase by phase, what the program and the bare Qt window do up to their first
# frame, and prints the two side by side as one table:
# - the instructions they execute up to the end of their first paint (callgrind);
# - the fresh pages of memory they touch (page faults, each counted by perf with its call
#   stack). On a virtual machine a fresh page can cost as much as tens of thousands of
#   instructions, so the two counts together say where the time goes; the table ends with
#   what one fresh page costs on this machine.
# Both counts come out the same on a busy machine as on a quiet one.
#
#   bash bench/profile_first_frame.sh            (after bench/run.sh has built build-bench/)
#
# Needs valgrind, perf and Xvfb, which it installs if they are missing (nothing else uses the
# two profilers, so the build's and the tests' packages leave them out). The profiles stay
# in the folder printed at the end (callgrind_annotate --inclusive=yes FILE and
# perf report -i FILE show all that is in them).
set -euo pipefail
cd "$(dirname "$0")/.."
# The rest of the script runs on an X server of its own, the one the desktop rows start.
if [ -z "${PROFILE_OUT:-}" ]; then
  bash scripts/install-deps.sh --tests valgrind linux-perf
  out=$(mktemp -d /tmp/classroom-profile-XXXXXX)
  exec /usr/bin/python3 tests/desktops/on_xvfb.py "$out" env PROFILE_OUT="$out" bash "$0"
fi
out=$PROFILE_OUT

# Runs one program under callgrind until its first paint has returned (the profile is
# written then), then ends it. $1 name, $2 the paint handler, $3 the program.
profile() {
  QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --callgrind-out-file="$out/$1.%p" \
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
profile program 'TQtHostWindow::paintEvent*' build-bench/classroom-map
profile bare '*PlainWindow::paintEvent*' build-bench/bench/bare-window

# Records every page fault of the program's first three seconds with its call stack, then
# ends it. The first paint comes well within them, and nothing touches the window, so it is
# the only paint. $1 name, $2 the program.
# The buffer is large enough for the bursts (a fresh picture is hundreds of faults in a few
# milliseconds, each with 64 KB of stack); a fault lost would go uncounted, so none may be.
record_faults() {
  QT_QPA_PLATFORM=xcb timeout -s TERM 3 perf record -q -m 512M -e page-faults -c 1 \
    --call-graph dwarf,65528 -o "$out/$1.perf" "$2" >"$out/$1.perf.log" 2>&1 || true
  local lost
  lost=$(perf report -i "$out/$1.perf" --stdio 2>/dev/null | awk '/Total Lost Samples/ && !n++ { print $NF }')
  [ "${lost:-0}" -eq 0 ] || { echo "perf lost $lost page faults of $1; run it again" >&2; exit 1; }
  perf script -i "$out/$1.perf" -F ip,sym >"$out/$1.stacks" 2>/dev/null
}
record_faults program build-bench/classroom-map
record_faults bare build-bench/bench/bare-window

# The instructions executed under the function named $2 (its inclusive count), in profile $1.
count() {
  awk -v f="$2" '{ line = $0; sub(/^ *[0-9,]+ \([ 0-9.]+%\) +[^:]*:/, "", line);
                   if (index(line, f "(") == 1 || index(line, f " ") == 1) { gsub(/,/, "", $1); print $1; exit } }' \
    "$out/$1.txt"
}
total() { awk '/PROGRAM TOTALS/ { gsub(/,/, "", $1); print $1; exit }' "$out/$1.txt"; }

# The page faults in profile $1 with the function named $2 on their stack; with "*", all
# of them. With no $2, the main thread's faults before main (the kernel loading the
# program, the dynamic linker, static constructors): those whose stack holds neither main
# nor a thread's start. Faults on the way out are left out: the program ends on the
# recording's SIGTERM through its exit handlers, where the bare window just dies.
faults() {
  awk -v f="${2:-}" 'BEGIN { RS = ""; FS = "\n" }
    { hit = 0; started = 0; ending = 0
      for (i = 1; i <= NF; i++) {
        sym = $i; sub(/^[ \t]*[0-9a-f]+ /, "", sym)
        if (sym == f) hit = 1
        if (sym == "main" || sym == "start_thread") started = 1
        if (sym == "__run_exit_handlers") ending = 1
      }
      if (!ending && (f == "*" || (f != "" ? hit : !started))) n++ }
    END { print n + 0 }' "$out/$1.stacks"
}

# measure VAR PROFILE FUNCTION: VAR is what runs under FUNCTION, in instructions, and
# VAR_faults in page faults. (QApplication's constructor is measured by its body,
# QApplicationPrivate::init, which is all the fault stacks show of it.)
measure() {
  printf -v "$1" '%s' "$(count "$2" "$3")"
  printf -v "$1_faults" '%s' "$(faults "$2" "$3")"
}
measure p_main program main; measure b_main bare main
measure p_app program QApplicationPrivate::init; measure b_app bare QApplicationPrivate::init
measure p_init program TApplication::Initialize; measure p_fonts program SomeFontDrawsTheTexts
measure p_form program TForm1::TForm1
measure p_show program QWidget::setVisible; measure b_show bare QWidget::setVisible
measure p_run program TApplication::Run; measure b_exec bare QCoreApplication::exec
measure p_paint program TQtHostWindow::paintEvent; measure b_paint bare "(anonymous namespace)::PlainWindow::paintEvent"
measure p_decode program "(anonymous namespace)::Decode"; measure p_buttons program TSpeedButton::Paint
measure p_threads program start_thread; measure b_threads bare start_thread
p_text=$(count program Backend::TextExtent)
p_link=$(count program _dl_start); p_link_faults=$(faults program)
b_link=$(count bare _dl_start); b_link_faults=$(faults bare)
p_total=$(total program); p_total_faults=$(faults program "*")
b_total=$(total bare); b_total_faults=$(faults bare "*")
[ "$p_paint_faults" -gt 0 ] && [ "$b_paint_faults" -gt 0 ] || { echo "a program did not paint in the 3 s recorded" >&2; exit 1; }

row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }
m() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }

echo "| phase | instructions, program | bare Qt window | page faults, program | bare Qt window |"
echo "|---|---|---|---|---|"
row "before main: loading and linking the libraries" "$(m "$p_link")" "$(m "$b_link")" "$p_link_faults" "$b_link_faults"
row "QApplication made" "$(m "$p_app")" "$(m "$b_app")" "$p_app_faults" "$b_app_faults"
row "the program's own start: the font check / the rest" "$(m "$p_fonts") / $(m $((p_init - p_app - p_fonts)))" - \
  "$p_fonts_faults / $((p_init_faults - p_app_faults - p_fonts_faults))" -
row "the main window built from its description" "$(m "$p_form")" - "$p_form_faults" -
row "window shown (QWidget::setVisible)" "$(m "$p_show")" "$(m "$b_show")" "$p_show_faults" "$b_show_faults"
row "event loop, outside the paint" "$(m $((p_run - p_show - p_paint)))" "$(m $((b_exec - b_paint)))" \
  "$((p_run_faults - p_show_faults - p_paint_faults))" "$((b_exec_faults - b_paint_faults))"
row "first paint" "$(m "$p_paint")" "$(m "$b_paint")" "$p_paint_faults" "$b_paint_faults"
row "… of which the map's decode" "$(m "$p_decode")" - "$p_decode_faults" -
row "… of which the toolbar's buttons (text measured: $(m "$p_text"))" "$(m "$p_buttons")" - "$p_buttons_faults" -
row "everything else in main" "$(m $((p_main - p_init - p_form - p_run)))" "$(m $((b_main - b_app - b_show - b_exec)))" \
  "$((p_main_faults - p_init_faults - p_form_faults - p_run_faults))" \
  "$((b_main_faults - b_app_faults - b_show_faults - b_exec_faults))"
row "Qt's own threads (X events, D-Bus)" "$(m "$p_threads")" "$(m "$b_threads")" "$p_threads_faults" "$b_threads_faults"
row "total" "$(m "$p_total")" "$(m "$b_total")" "$p_total_faults" "$b_total_faults"
awk -v a="$p_total" -v b="$b_total" -v c="$p_total_faults" -v d="$b_total_faults" \
  'BEGIN { printf "| total, program ÷ bare | %.2f | | %.2f | |\n", a / b, c / d }'
echo "Instructions up to the end of the first paint; page faults over the first 3 s, in which the first paint is the only one, but not on the way out."

# What a fresh page costs here: dd reads into a 64 MB buffer it has just allocated, so
# nearly all of its time is the first touch of 16,384 pages.
perf stat -x, -e page-faults,task-clock -o "$out/fresh-page.txt" dd if=/dev/zero of=/dev/null bs=64M count=1 2>/dev/null
awk -F, '$3 == "page-faults" { n = $1 } $3 == "task-clock" { ms = $1 }
         END { printf "One fresh page costs %.1f µs here (dd filling a fresh 64 MB buffer: %.0f ms of CPU, %d page faults).\n",
                      ms * 1000 / n, ms, n }' "$out/fresh-page.txt"
echo "Profiles: $out" >&2

#!/usr/bin/env bash
# Makes a fresh Wine prefix that the Windows build is tried in, as a Windows machine of a
# Traditional Chinese classroom has it, and a zh-TW locale for Wine to run in:
#   - Wine's own fonts (fonts-wine) in the prefix's Fonts folder: Debian's Wine 8 does not look
#     in /usr/share/wine/fonts;
#   - the Chinese of captions and dialogs drawn with WenQuanYi Micro Hei: linked to the faces
#     Windows draws them with (Tahoma and its bold, MS Shell Dlg) and standing in for the
#     Chinese UI faces (Microsoft JhengHei UI, Microsoft JhengHei, PMingLiU);
#   - windows not handed to a window manager (Managed=N): without one, each dialog otherwise
#     waits two seconds for a manager's answer;
#   - optionally drive D: as a folder of this machine.
# The zh-TW locale goes into PREFIX.locales (for LOCPATH): this machine has only the C ones.
#
# Usage: wine-prefix.sh PREFIX [D_FOLDER]
# An existing PREFIX that this script finished is kept (only D: is set again).
set -euo pipefail
prefix=$(realpath -m "${1:?usage: wine-prefix.sh PREFIX [D_FOLDER]}")
drive_d=${2:-}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

set_drive_d() {
  [ -n "$drive_d" ] || return 0
  ln -sfn "$(realpath "$drive_d")" "$prefix/dosdevices/d:"
}

if [ -f "$prefix/.classroom-map-ready" ]; then
  set_drive_d
  exit 0
fi
rm -rf "$prefix" "$prefix.locales"
mkdir -p "$(dirname "$prefix")"

locales=$prefix.locales
mkdir -p "$locales"
# localedef warns about the locale source's own conventions and exits 1 for warnings alone.
localedef -i zh_TW -f UTF-8 "$locales/zh_TW.UTF-8" 2>/dev/null || [ -f "$locales/zh_TW.UTF-8/LC_CTYPE" ]

wineboot -i
wineserver -w

fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/* /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
  ln -sf "$f" "$fonts/$(basename "$f")"
done

# The font file is in the prefix's Fonts folder, so it is named by its file name alone.
cjk="wqy-microhei.ttc,WenQuanYi Micro Hei"
nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
# Title bars are drawn in bold (MS Shell Dlg, that is Tahoma Bold), so the bold face is linked too.
for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add "$nt\FontLink\SystemLink" /v "$face" /t REG_MULTI_SZ /d "$cjk" /f >/dev/null
done
for face in "PMingLiU" "Microsoft JhengHei" "Microsoft JhengHei UI"; do
  wine reg add "$nt\FontSubstitutes" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null
done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wineserver -w

set_drive_d
touch "$prefix/.classroom-map-ready"

#!/usr/bin/env bash
# Starts Zandrel.exe under Wine on its own bare X server, finds its one
# window "镜像工具", types an image path and a version with the keyboard,
# presses "生成镜像", closes the success box with Enter, checks the image,
# ends the dialog with Esc and checks that the process ends cleanly.
#   smoke_wine_xvfb.sh WINE_RUN ZANDREL_EXE PREFIX [LINUX_TOOL] [X11_GRAB SCREENSHOT.png]
# WINE_RUN (scripts/wine-run.sh) creates PREFIX, a Wine prefix of the test's
# own; the program then runs there with the display, its windows plain X
# windows that xdotool finds. LINUX_TOOL, the Linux zandrel-image, reads the
# image back; without it only the file's presence is checked. X11_GRAB saves
# the dialog's picture.
set -euo pipefail
wine_run=$1 app=$2 prefix=$3 linux_tool=${4:-} grab=${5:-} shot=${6:-}
title=镜像工具
version=1.2.3.4

work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- application output:"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

WINEPREFIX=$prefix "$wine_run" cmd /c exit 0 || fail "no Wine prefix in $prefix"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q . "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }

# The loader and server wine-run.sh uses, which serve the prefix already.
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)
export WINELOADER=$wine64 WINEPREFIX=$prefix WINEDEBUG=${ZANDREL_SMOKE_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
if [ -x /usr/lib/wine/wineserver64 ]; then
  export WINESERVER=/usr/lib/wine/wineserver64
fi

# The desktop process of a run without a display serves every program
# until its server ends: wait for that.
"${WINESERVER:-wineserver}" -w
DISPLAY=:$(head -n1 "$work/display") "$wine64" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
started+=("$app_pid")
export DISPLAY=:$(head -n1 "$work/display")

# Waits until a visible window of the given title shows and prints its id.
wait_window() {
  local found=
  for _ in $(seq 300); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for window $1"
    sleep 0.1
  done
  fail "no window titled $1 within 30 s"
}

window=$(wait_window "$title")
echo "found window $window titled $title"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Tab order as in the dialog template; the focus starts on the first tab
# stop, 添加文件: 删除, the list, 生成镜像, then the image path box.
image=$work/UserApp.bin
windows_image="Z:${image//\//\\}"
xdotool key --delay 50 Tab Tab Tab Tab
xdotool type --delay 20 "$windows_image"
# ... the browse button, then the version box.
xdotool key --delay 50 Tab Tab
xdotool type --delay 20 "$version"
# Back past the browse button and the image path box to 生成镜像.
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab space

box=$(wait_window Zandrel)
echo "found the message box $box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Zandrel$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Zandrel$' >/dev/null 2>&1 && fail "the message box is still open 10 s after Enter"

[ -s "$image" ] || fail "no image at $windows_image"
if [ -n "$linux_tool" ]; then
  report=$("$linux_tool" info "$image") || fail "the image is not sound: $report"
  printf '%s\n' "$report" | awk '$1 == "file" { print $4 }' | grep -qx './user_ver' ||
    fail "no ./user_ver in the image: $report"
  printf '%s\n' "$report" | grep -qF "Version text:    \"$version\"" ||
    fail "./user_ver does not hold $version: $report"
  echo "the image is sound and ./user_ver holds $version"
else
  echo "no Linux zandrel-image given: the image is not read back"
fi

if [ -n "$grab" ] && [ -n "$shot" ]; then
  sleep 0.5  # let the repaint after the message box land
  # The picture is for people to look at; failing to take it fails nothing.
  if "$grab" "$window" "$shot"; then echo "screenshot: $shot"; else echo "no screenshot taken"; fi
fi

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Escape

for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the application still runs 10 s after Esc"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status after Esc"
echo "the application ended after Esc"

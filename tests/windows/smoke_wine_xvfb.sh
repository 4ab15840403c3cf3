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

# shellcheck source=../smoke/x_session.sh
. "$(dirname "$0")/../smoke/x_session.sh"

wine_environment "$prefix" "$wine_run"
start_x_server
"$wine64" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
started+=("$app_pid")

window=$(wait_window "$title")
echo "found window $window titled $title"
focus "$window"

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

answer_box "$window"

[ -s "$image" ] || fail "no image at $windows_image"
if [ -n "$linux_tool" ]; then
  report=$("$linux_tool" info "$image") || fail "the image is not sound: $report"
  # No grep -q on the report: leaving at the first match, it would fail the
  # pipeline with the writer's SIGPIPE.
  printf '%s\n' "$report" | awk '$1 == "file" { print $4 }' | grep -x './user_ver' >/dev/null ||
    fail "no ./user_ver in the image: $report"
  printf '%s\n' "$report" | grep -F "Version text:    \"$version\"" >/dev/null ||
    fail "./user_ver does not hold $version: $report"
  echo "the image is sound and ./user_ver holds $version"
else
  echo "no Linux zandrel-image given: the image is not read back"
fi

if [ -n "$grab" ] && [ -n "$shot" ]; then
  # The box has gone; the tool waits until the dialog has drawn what the box
  # covered. The picture is for people to look at; failing to take it fails
  # nothing.
  if "$grab" "$window" "$shot"; then echo "screenshot: $shot"; else echo "no screenshot taken"; fi
fi

xdotool key --window "$window" Escape

# An application that does not end leaves this to the test's timeout.
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status after Esc"
echo "the application ended after Esc"

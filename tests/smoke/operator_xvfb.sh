#!/usr/bin/env bash
# An operator's run of the real application on its own bare X server, as the
# README tells it: the program starts on a release list, "生成镜像" is pressed
# with the keyboard, the success box is closed with Enter, the image is
# checked through "检查镜像…" in the window menu, and Esc ends the program.
# The image must hold exactly what the Linux zandrel-image builds from the
# same list. SHOT.png gets the dialog's picture, SHOT-check.png the check
# window's.
#   operator_xvfb.sh linux APP LINUX_TOOL [GRAB_TOOL SHOT.png]
#   operator_xvfb.sh wine APP LINUX_TOOL WINE_RUN PREFIX [GRAB_TOOL SHOT.png]
# linux: APP is the Qt program and GRAB_TOOL the smoke tests' x11_window.
# wine: APP is Zandrel.exe, run in the Wine prefix PREFIX that WINE_RUN
# (scripts/wine-run.sh) creates; GRAB_TOOL is x11_grab. Without GRAB_TOOL
# no picture is taken.
set -euo pipefail
mode=$1 app=$2 linux_tool=$3
shift 3
wine_run= prefix=
if [ "$mode" = wine ]; then wine_run=$1 prefix=$2; shift 2; fi
grab=${1:-} shot=${2:-}
check_shot=${shot:+${shot%.png}-check.png}
title=镜像工具
version=4.3.2.1

# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"

# The sources, and the list that names them as each system holds paths.
mkdir -p "$work/pkg/lib" "$work/固件"
printf 'alpha\n' > "$work/pkg/a.txt"
printf 'beta\n' > "$work/pkg/lib/b.dat"
printf 'gamma\n' > "$work/固件/数据 1.bin"
system_path() {  # the list's text of a path under $work; a list writes a backslash twice
  if [ "$mode" = wine ]; then printf 'Z:%s' "${work//\//\\\\}${1//\//\\\\}"; else printf '%s' "$work$1"; fi
}
printf 'zandrel-list 1\nimage %s\nversion %s\nfolder %s\nfile %s\n' \
  "$(system_path /UserApp.bin)" "$version" "$(system_path /pkg)" "$(system_path '/固件/数据 1.bin')" \
  > "$work/发布.zlist"
printf 'zandrel-list 1\nimage %s\nversion %s\nfolder %s\nfile %s\n' \
  "$work/expected.bin" "$version" "$work/pkg" "$work/固件/数据 1.bin" > "$work/expected.zlist"
"$linux_tool" create --list "$work/expected.zlist" -q >/dev/null || fail "the Linux tool refused the list"

if [ "$mode" = wine ]; then
  wine_environment "$prefix" "$wine_run"
  start_x_server
  "$wine64" "$app" "Z:${work//\//\\}\\发布.zlist" >"$work/app.log" 2>&1 &
else
  start_x_server
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  "$app" "$work/发布.zlist" >"$work/app.log" 2>&1 &
fi
app_pid=$!
started+=("$app_pid")

window=$(wait_window "$title")
echo "found window $window titled $title"
focus "$window"

# Pictures are for people to look at; failing to take one fails nothing.
picture() {  # picture WINDOW FILE
  [ -n "$grab" ] && [ -n "$2" ] || return 0
  if [ "$mode" = wine ]; then taken=("$grab" "$1" "$2"); else taken=("$grab" grab "$1" "$2"); fi
  if "${taken[@]}"; then echo "screenshot: $2"; else echo "no screenshot taken"; fi
}
# The list's items in the dialog.
picture "$window" "$shot"

# From the first tab stop, 添加文件, past 删除 and the list to 生成镜像.
xdotool key --delay 50 Tab Tab Tab space
answer_box "$window"

[ -s "$work/UserApp.bin" ] || fail "no image at the list's image path"
report=$("$linux_tool" diff "$work/expected.bin" "$work/UserApp.bin") ||
  fail "the image differs from the one the Linux tool builds from the list: $report"
echo "the image holds what the list names, version $version"

# 检查镜像… from the window menu: on Windows the system menu (Alt+Space), on
# Linux the menu a right click on the dialog's background opens (the label
# "镜像路径："). It is the entry before the last, 关于; the picker opens on
# the image path, so Enter chooses the image.
focus "$window"
if [ "$mode" = wine ]; then
  xdotool key alt+space
else
  xdotool mousemove --window "$window" 30 35 click 3
fi
# The menu is a window of its own beside the dialog; the search also yields
# the root window, which is none of the program's.
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
until [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | grep -vx -e "$window" -e "$((root))" | wc -l)" -ge 1 ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window menu showed"
  sleep 0.1
done
xdotool key --delay 100 Up Up Return
picker=
until [ -n "$picker" ]; do
  for shown in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    name=$(xdotool getwindowname "$shown" 2>/dev/null || true)
    case $name in "$title"|Zandrel|'') ;; *) picker=$shown; break ;; esac
  done
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended before the picker showed"
  [ -n "$picker" ] || sleep 0.1
done
echo "found the picker $picker: $(xdotool getwindowname "$picker")"
focus "$picker"
xdotool key Return
check=$(wait_window 检查镜像)
echo "found the check window $check"
focus "$check"
picture "$check" "$check_shot"
xdotool key Escape
wait_gone 检查镜像

focus "$window"
xdotool key Escape
# An application that does not end leaves this to the test's timeout.
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status after Esc"
echo "the application ended after Esc"

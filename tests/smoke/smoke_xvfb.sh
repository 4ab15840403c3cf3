#!/usr/bin/env bash
# Starts the real application on its own bare X server, finds its one window
# "镜像工具", closes it the given way and checks that the process ends cleanly:
# a signal that asks it to end (SIGTERM at logout, SIGINT, SIGHUP) ends it as
# closing does, not by the signal.
# The window's class must be the launcher's StartupWMClass, or docks cannot
# tie the running window to the launcher and its icon.
#   smoke_xvfb.sh ZANDREL X11_WINDOW_TOOL HOW DESKTOP_FILE [SCREENSHOT.png]
# HOW: escape, close-box, SIGTERM, SIGINT, SIGHUP, or SIGTERM-over-box (the
# signal comes while the box about the empty image path stands over the dialog).
set -euo pipefail
app=$1 tool=$2 how=$3 desktop=$4 shot=${5:-}
title=镜像工具
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"
start_x_server
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
started+=("$app_pid")

window=
until [ -n "$window" ]; do
  window=$(xdotool search --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window appeared"
  sleep 0.1
done
xprop -id "$window" _NET_WM_NAME | grep -qF "= \"$title\"" ||
  fail "window title is $(xprop -id "$window" _NET_WM_NAME)"
# The search also yields the root window, which is no window of the application.
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
visible=$(xdotool search --onlyvisible --pid "$app_pid" '' 2>/dev/null |
  grep -cvx "$((root))" || true)
[ "$visible" -eq 1 ] || fail "expected one visible window, found $visible"
xprop -id "$window" WM_CLASS | grep -qF ", \"$wm_class\"" ||
  fail "window class is $(xprop -id "$window" WM_CLASS), the launcher expects \"$wm_class\""
echo "found window $window titled $title, class $wm_class"

if [ -n "$shot" ]; then
  # The tool waits for the first paint. The picture is for people to look
  # at; failing to take it fails nothing.
  if "$tool" grab "$window" "$shot"; then echo "screenshot: $shot"; else echo "no screenshot taken"; fi
fi

case $how in
  escape)
    xdotool windowfocus --sync "$window"
    xdotool key Escape
    ;;
  close-box)
    "$tool" close "$window"
    ;;
  SIGTERM|SIGINT|SIGHUP)
    kill -s "${how#SIG}" "$app_pid"
    ;;
  SIGTERM-over-box)
    # From the first tab stop ("添加文件") past "删除" and the list to "生成镜像".
    xdotool windowfocus --sync "$window"
    xdotool key Tab Tab Tab space
    until [ "$(xdotool search --onlyvisible --pid "$app_pid" '' 2>/dev/null | grep -cvx "$((root))")" -ge 2 ]; do
      kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its box appeared"
      sleep 0.1
    done
    for shown in $(xdotool search --onlyvisible --pid "$app_pid" '' 2>/dev/null | grep -vx "$((root))"); do
      echo "shown: $(xdotool getwindowname "$shown")"
    done
    kill -s TERM "$app_pid"
    ;;
  *) fail "unknown way to close: $how" ;;
esac

# An application that does not end leaves this to the test's timeout.
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status after $how"
echo "the application ended after $how"

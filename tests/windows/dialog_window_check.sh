#!/usr/bin/env bash
# Starts a Windows program under Wine on the current X display, waits until
# it shows a window of the given title, closes it as its close box would
# (WM_CLOSE) and expects the program to exit with 0. Run under xvfb-run.
#   dialog_window_check.sh PROGRAM.exe TITLE
set -euo pipefail
exe=$1 title=$2
run=$(cd "$(dirname "$0")" && pwd)/../../scripts/wine-run.sh

"$run" --display "$exe" &
pid=$!
# Until the window shows or the program ends; the test's timeout bounds a
# program that hangs without a window.
while ! xdotool search --onlyvisible --name "^$title\$" >/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    echo "dialog_window_check: $exe ended with $status without a window \"$title\"" >&2
    exit 1
  fi
  sleep 0.2
done
echo "dialog_window_check: window \"$title\" shown"

# Without /F, taskkill posts WM_CLOSE to the program's top-level windows.
"$run" --display taskkill /IM "$(basename "$exe")" >/dev/null
status=0
wait "$pid" || status=$?
# Wine's own processes must end before Xvfb does.
"$run" --wait
[ "$status" -eq 0 ] || { echo "dialog_window_check: $exe exited with $status after WM_CLOSE" >&2; exit 1; }
echo "dialog_window_check: closed"

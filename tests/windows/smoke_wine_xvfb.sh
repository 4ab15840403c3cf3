#!/usr/bin/env bash
# Starts Zandrel.exe under Wine on its own bare X server, finds its one
# window "镜像工具", ends it with Esc and checks that the process ends cleanly.
#   smoke_wine_xvfb.sh WINE_RUN ZANDREL_EXE PREFIX
# WINE_RUN (scripts/wine-run.sh) creates PREFIX, a Wine prefix of the test's
# own; the program then runs there with the display, its windows plain X
# windows that xdotool finds.
set -euo pipefail
wine_run=$1 app=$2 prefix=$3
title=镜像工具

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

window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled $title within 30 s"
echo "found window $window titled $title"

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

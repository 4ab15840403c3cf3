# What the tests that run the real program on a bare X server share; each
# sources it. It makes $work, a folder removed at the end with every process
# listed in $started, and offers:
#   fail MESSAGE            ends the test, with the program's output ($work/app.log)
#   start_x_server          starts Xvfb and exports DISPLAY
#   wine_environment PREFIX WINE_RUN
#                           the prefix made by WINE_RUN (scripts/wine-run.sh)
#                           and the loader it uses, as $wine64
#   wait_window TITLE       waits for a visible window so titled; prints its id
#   focus WINDOW            gives it the keyboard
#   wait_gone TITLE         waits until no visible window is so titled
#   answer_box WINDOW       presses Enter on the program's message box, then
#                           gives WINDOW the keyboard again
# Each wait polls its condition for as long as the test's timeout allows,
# and stops at once when the program ($app_pid) has ended.

work=$(mktemp -d)
started=()
app_pid=
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# On standard error: a failure inside $(wait_window ...) must not vanish
# into the variable.
fail() {
  {
    echo "FAIL: $*"
    echo "--- application output:"; cat "$work/app.log" 2>/dev/null || true
  } >&2
  exit 1
}

# -displayfd picks a free display and names it once the server takes clients.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  local xvfb_pid=$!
  started+=("$xvfb_pid")
  until grep -q . "$work/display" 2>/dev/null; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
  done
  export DISPLAY=:$(head -n1 "$work/display")
}

wine_environment() {
  local prefix=$1 wine_run=$2
  WINEPREFIX=$prefix "$wine_run" cmd /c exit 0 || fail "no Wine prefix in $prefix"
  # The loader and server wine-run.sh uses, which serve the prefix already.
  wine64=/usr/lib/wine/wine64
  [ -x "$wine64" ] || wine64=$(command -v wine64)
  export WINELOADER=$wine64 WINEPREFIX=$prefix WINEDEBUG=${ZANDREL_SMOKE_WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  if [ -x /usr/lib/wine/wineserver64 ]; then export WINESERVER=/usr/lib/wine/wineserver64; fi
  # The desktop process of a run without a display serves every program
  # until its server ends: wait for that.
  "${WINESERVER:-wineserver}" -w
}

wait_window() {
  local found=
  while true; do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for window $1"
    sleep 0.1
  done
}

# Waits until the server says the window has the keyboard.
focus() {
  until xdotool windowfocus --sync "$1" 2>/dev/null && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for the focus of $1"
    sleep 0.1
  done
}

wait_gone() {
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while window $1 was open"
    sleep 0.1
  done
}

answer_box() {
  local box
  box=$(wait_window Zandrel)
  echo "found the message box $box"
  focus "$box"
  xdotool key Return
  wait_gone Zandrel
  focus "$1"
}

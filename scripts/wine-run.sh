#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine; CMake's cross-compiling emulator.
#   wine-run.sh [--default-prefix DIR] [--display] PROGRAM.exe [ARG...]
#   wine-run.sh [--default-prefix DIR] --wait
# The Wine prefix is $WINEPREFIX when set, else DIR, else build/wine-prefix
# under the current folder. It is created on first use, once, under a lock,
# so tests started in parallel on a fresh build tree wait for one another.
# --display keeps $DISPLAY for programs that show windows; --wait returns
# once every program in the prefix has ended (programs that start others
# and return at once, such as uninstallers).
# With ZANDREL_WINE_X_SERVER=1 the program gets a bare X server of its own
# (xvfb-run), since Wine builds windows only on a display, and its windows
# open inside a virtual desktop named after it.
set -euo pipefail

default_prefix="$PWD/build/wine-prefix"
keep_display=no
wait_only=no
while [ $# -gt 0 ]; do
  case $1 in
    --default-prefix) default_prefix=$2; shift 2 ;;
    --display) keep_display=yes; shift ;;
    --wait) wait_only=yes; shift ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ] && [ $wait_only = no ]; then
  echo "usage: $0 [--default-prefix DIR] [--display] PROGRAM [ARG...] | --wait" >&2
  exit 2
fi

export WINEPREFIX="${WINEPREFIX:-$default_prefix}"
export WINEDEBUG=-all
# No Mono or Gecko install prompts: nothing we run needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# No X display is needed for console programs; keep Wine from trying one.
[ $keep_display = yes ] || unset DISPLAY WAYLAND_DISPLAY
x_server=${ZANDREL_WINE_X_SERVER:-0}
unset ZANDREL_WINE_X_SERVER

# Debian's /usr/bin/wine is a wrapper that prefers the 32-bit loader and
# nags about it; call the 64-bit loader directly.
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)
export WINELOADER="$wine64"
if [ -x /usr/lib/wine/wineserver64 ]; then
  export WINESERVER=/usr/lib/wine/wineserver64
fi

# Writes one registry value of the prefix, with two more tries; a failure
# is reported with what reg said, never swallowed: a silent one would leave
# a test failing without a word.
reg_add() {
  local said attempt
  for attempt in 1 2 3; do
    if said=$("$wine64" reg add "$@" /f 2>&1); then
      return 0
    fi
    [ $attempt -eq 3 ] || sleep 1
  done
  echo "wine-run.sh: reg add $* failed: $said" >&2
  return 1
}

ready="$WINEPREFIX/.zandrel-ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    # Another process may have finished it while this one waited.
    if [ ! -e "$ready" ]; then
      rm -rf "$WINEPREFIX"
      "$wine64" wineboot -i >/dev/null 2>&1
      # A fresh prefix has no font with Chinese characters, which would
      # show as boxes: Debian's WenQuanYi Micro Hei stands in for the
      # dialog fonts and for Tahoma, the font of the system's message boxes.
      cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
      if [ -f "$cjk_font" ]; then
        ln -sf "$cjk_font" "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc"
        for face in "MS Shell Dlg" "MS Shell Dlg 2" SimSun "Microsoft YaHei" Tahoma; do
          reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei"
        done
      else
        echo "no $cjk_font: Chinese texts may show as boxes" >&2
      fi
      # wineboot returns before the registry is written out.
      "${WINESERVER:-wineserver}" -w
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

if [ $wait_only = yes ]; then
  # Ends when the prefix's wineserver does, after its last program.
  exec "${WINESERVER:-wineserver}" -w
fi
if [ "$x_server" = 1 ]; then
  # Without a window manager on the X server Wine would wait two seconds
  # for one at every window it hides; inside a virtual desktop it does not.
  # One desktop per program: console programs of the same prefix run
  # without a display and must not own it.
  program=$(basename "$1")
  reg_add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop /d "$program"
  reg_add 'HKCU\Software\Wine\Explorer\Desktops' /v "$program" /d 1024x768
  # A test program prints its first line as soon as it runs, so a failure
  # with nothing on standard output is the X server or Wine failing to start
  # it (standard error may hold Wine's own complaints): that gets one more
  # try, and every failure names the program and its status.
  out=$(mktemp) err=$(mktemp)
  trap 'rm -f "$out" "$err"' EXIT
  for attempt in 1 2; do
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$wine64" "$@" >"$out" 2>"$err" || status=$?
    cat "$out"
    cat "$err" >&2
    if [ $status -eq 0 ] || [ -s "$out" ] || [ $attempt -eq 2 ]; then
      break
    fi
    echo "wine-run.sh: $program ended with status $status before printing anything; starting it once more" >&2
  done
  [ $status -eq 0 ] || echo "wine-run.sh: $program ended with status $status" >&2
  exit $status
fi
# A program that starts just as the prefix's wineserver exits after the
# last one fails before it runs ("wine client error: ... Connection reset by
# peer"): it gets one more try. Standard error still streams; a copy of it
# tells that case from the program's own failures.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for attempt in 1 2; do
  set +e
  { "$wine64" "$@" 2>&1 1>&3 3>&- | tee "$err" >&2 3>&-; } 3>&1
  status=${PIPESTATUS[0]}
  set -e
  if [ $status -eq 0 ] || [ $attempt -eq 2 ] || ! grep -q 'wine client error' "$err"; then
    break
  fi
  echo "wine-run.sh: $(basename "$1") could not reach the wine server; starting it once more" >&2
done
exit $status

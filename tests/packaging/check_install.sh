#!/usr/bin/env bash
# Installs the build tree into a temporary root and checks what a desktop
# needs: every expected file, executable programs, icons of the size their
# folder promises, and one id linking the launcher, its icon and the metainfo.
#   check_install.sh BUILD_DIR APP_ID EXPECTED_FILE...   (paths below the root)
set -euo pipefail
build=$1 app_id=$2
shift 2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "${CMAKE:-cmake}" --install "$build" --prefix /usr >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for f in "$@"; do
  if [ ! -s "$root/$f" ]; then
    fail "missing or empty: /$f"
  elif [[ $f == usr/bin/* && ! -x $root/$f ]]; then
    fail "not executable: /$f"
  fi
done

# hicolor/<N>x<N>/apps/ must hold an N x N picture, or the desktop scales the wrong one.
for png in "$root"/usr/share/icons/hicolor/*/apps/"$app_id".png; do
  [ -e "$png" ] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")
  n=${size%%x*}
  file -b "$png" | grep -q "^PNG image data, $n x $n," ||
    fail "$png is not a $size PNG: $(file -b "$png")"
done

desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "installed desktop file does not validate"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$app_id" ] || fail "desktop file names icon '$icon', expected '$app_id'"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  if [ -e "$root/usr/bin/Zandrel" ]; then
    [ "$exec_name" = Zandrel ] && [ -x "$root/usr/bin/$exec_name" ] ||
      fail "desktop file starts '$exec_name', which is not installed in /usr/bin"
  fi
fi
if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"
fi

echo "installed files:"
(cd "$root" && find . -type f | sort)
[ "$failures" -eq 0 ]

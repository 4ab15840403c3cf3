#!/usr/bin/env bash
# Builds the installer from the build tree's executables, installs it
# silently into a Wine prefix of its own and checks the programs, the Start
# menu shortcut, the uninstall entry and the installed zandrel-image.exe;
# shows the installed dialog when Xvfb is there; then uninstalls silently
# and checks that all of it is gone.
#   installer_check.sh MAKENSIS NSIS_SCRIPT NSIS_DEFINES VERSION PUBLISHER
#                      ZANDREL_EXE ZANDREL_IMAGE_EXE WORK_DIR
set -euo pipefail
makensis=$1 nsi=$2 defines=$3 version=$4 publisher=$5 zandrel_exe=$6 image_exe=$7 work=$8
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh

fail() { printf 'installer_check: %s\n' "$*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work"
setup=$work/Zandrel-$version-setup.exe
"$makensis" -V2 -WX -DZANDREL_DEFINES="$defines" -DZANDREL_OUTFILE="$setup" "$nsi"

# A fresh prefix, so nothing left from an earlier run passes for this one's.
export WINEPREFIX=$work/wine-prefix
drive_c=$WINEPREFIX/drive_c
instdir="$drive_c/Program Files/Zandrel"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zandrel 镜像工具.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zandrel'

"$run" "$setup" /S || fail "the silent install exited with $?"

cmp "$zandrel_exe" "$instdir/Zandrel.exe" || fail "Zandrel.exe is not the one built"
cmp "$image_exe" "$instdir/zandrel-image.exe" || fail "zandrel-image.exe is not the one built"
[ -f "$instdir/uninstall.exe" ] || fail "no uninstall.exe in $instdir"
[ -f "$shortcut" ] || fail "no Start menu shortcut $shortcut"

# reg prints "    NAME    REG_SZ    VALUE" with CRLF line ends.
reg_value() {
  "$run" reg query "$key" /v "$1" | tr -d '\r' | sed -n "s/^    $1    REG_[A-Z_]*    //p"
}
expect_value() {
  local value
  value=$(reg_value "$1") || fail "no value $1 under $key"
  [ "$value" = "$2" ] || fail "$1 is \"$value\", expected \"$2\""
}
expect_value DisplayName Zandrel
expect_value DisplayVersion "$version"
expect_value InstallLocation 'C:\Program Files\Zandrel'
expect_value UninstallString '"C:\Program Files\Zandrel\uninstall.exe"'
expect_value DisplayIcon 'C:\Program Files\Zandrel\Zandrel.exe,0'
expect_value Publisher "$publisher"

shown=$("$run" "$instdir/zandrel-image.exe" --version | tr -d '\r')
[ "$shown" = "zandrel-image $version" ] || fail "--version shows \"$shown\""

if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  # The wineserver of the dialog must start with the display set.
  "$run" --wait
  xvfb-run -a "$here/dialog_window_check.sh" "$instdir/Zandrel.exe" '镜像工具'
else
  echo "installer_check: no xvfb-run or xdotool; the installed Zandrel.exe is not started"
fi

"$run" "$instdir/uninstall.exe" /S || fail "the silent uninstall exited with $?"
# The uninstaller runs a copy of itself from a temporary folder and returns
# at once; the copy does the work.
"$run" --wait

[ ! -e "$instdir" ] || fail "$instdir is still there: $(ls -A "$instdir" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start menu shortcut is still there"
if "$run" reg query "$key" >/dev/null 2>&1; then
  fail "$key is still there"
fi
echo "installer_check: installed, ran and uninstalled Zandrel $version"

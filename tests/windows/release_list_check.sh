#!/usr/bin/env bash
# One release list, written for each system from one template (the Linux
# one with LF, the Windows one with CRLF and backslashes), builds the same
# image with the Linux zandrel-image and with zandrel-image.exe under Wine.
# The Linux list itself builds the same image on Windows too.
#   release_list_check.sh WINDOWS_TOOL LINUX_TOOL WORK_DIR
set -euo pipefail
windows_tool=$1 linux_tool=$2 work=$3
run=$(dirname "$0")/../../scripts/wine-run.sh

fail() { echo "release_list_check: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work/pkg/lib" "$work/固件"
printf 'alpha\n' > "$work/pkg/a.txt"
printf 'beta\n' > "$work/pkg/lib/b.dat"
printf 'gamma\n' > "$work/固件/数据 1.bin"

template='zandrel-list 1
image @ROOT@/@IMAGE@
version 1.2.3.4
folder @ROOT@/pkg
file @ROOT@/固件/数据 1.bin'
# A list holds paths as the dialog holds them: absolute, the system's own.
linux_root=$work
windows_root="Z:$work"
list_for() {  # list_for ROOT IMAGE SEPARATOR LINE_END
  local text=${template//@ROOT@/$1}
  text=${text//@IMAGE@/$2}
  [ "$3" = '\' ] && text=$(printf '%s' "$text" | sed '2,$s#/#\\\\#g')
  printf '%s\n' "$text" | sed "s/\$/$4/"
}
list_for "$linux_root" linux.bin / '' > "$work/linux.zlist"
list_for "$windows_root" windows.bin '\' $'\r' > "$work/windows.zlist"

"$linux_tool" create --list "$work/linux.zlist" --sort name -q > /dev/null || fail "the Linux tool refused its list"
"$run" "$windows_tool" create --list "Z:${work//\//\\}\\windows.zlist" --sort name -q > "$work/windows.txt" 2>&1 ||
  fail "the Windows tool refused its list: $(cat "$work/windows.txt")"
cmp "$work/linux.bin" "$work/windows.bin" || fail "the Linux and the Windows image differ"

# The Linux list on Windows: under Wine the current drive is Z:, the Linux
# root, so its paths name the same files there and it builds the same image.
"$run" "$windows_tool" create --list "Z:${work//\//\\}\\linux.zlist" -o "Z:${work//\//\\}\\from-linux.bin" \
  --sort name -q > "$work/from-linux.txt" 2>&1 ||
  fail "the Windows tool did not build from the Linux list: $(cat "$work/from-linux.txt")"
cmp "$work/linux.bin" "$work/from-linux.bin" || fail "the Linux list builds another image on Windows"
echo "release_list_check: the same image from both lists, and from the Linux list on Windows"

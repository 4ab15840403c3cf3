#!/usr/bin/env bash
# zandrel-image.exe under Wine packs a folder of hidden, system and ordinary
# files; the Linux zandrel-image must call the image sound and find exactly
# the ordinary files in it.
#   cross_check.sh WINDOWS_TOOL SET_ATTRIBUTES LINUX_TOOL WORK_DIR
set -euo pipefail
windows_tool=$1 set_attributes=$2 linux_tool=$3 work=$4
run=$(dirname "$0")/../../scripts/wine-run.sh

rm -rf "$work" && mkdir -p "$work/pkg/sub" "$work/pkg/hidden-folder" "$work/pkg/system-folder"
printf 'alpha\r\n' > "$work/pkg/a.txt"
printf 'beta\n' > "$work/pkg/sub/b.txt"
printf 'secret' > "$work/pkg/hidden.txt"
printf 'system' > "$work/pkg/system.sys"
printf 'below a hidden folder' > "$work/pkg/hidden-folder/c.txt"
printf 'below a system folder' > "$work/pkg/system-folder/d.txt"

win() { printf 'Z:%s' "${1//\//\\}"; }
"$run" "$set_attributes" +h "$(win "$work/pkg/hidden.txt")" "$(win "$work/pkg/hidden-folder")"
"$run" "$set_attributes" +s "$(win "$work/pkg/system.sys")" "$(win "$work/pkg/system-folder")"
"$run" "$windows_tool" create --output "$(win "$work/UserApp.bin")" --version-text 1.2.3.4 "$(win "$work/pkg")"

if ! report=$("$linux_tool" info "$work/UserApp.bin"); then
  printf 'cross_check: the image is not sound\n%s\n' "$report" >&2
  exit 1
fi
names=$(printf '%s\n' "$report" | awk '$1 == "file" { print $4 }' | sort | tr '\n' ' ')
expected="./user_ver pkg/a.txt pkg/sub/b.txt "
if [ "$names" != "$expected" ]; then
  printf 'cross_check: entries "%s", expected "%s"\n%s\n' "$names" "$expected" "$report" >&2
  exit 1
fi
echo "cross_check: sound image with exactly the ordinary files"

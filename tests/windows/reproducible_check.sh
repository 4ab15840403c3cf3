#!/usr/bin/env bash
# zandrel-image.exe under Wine and the Linux zandrel-image pack one tree,
# copied to two places in opposite orders and with other modification
# times, into the same bytes with --sort name and SOURCE_DATE_EPOCH; bsdtar
# then finds in every header what the options say. The tree holds no name
# that begins with a dot (Wine marks those hidden, and the walk leaves them
# out) and no two names that differ in case alone (one folder of Windows
# cannot hold both); the permission bits are 0644 in every entry on either
# system, whatever the files' own.
#   reproducible_check.sh WINDOWS_TOOL LINUX_TOOL WORK_DIR
set -euo pipefail
windows_tool=$1 linux_tool=$2 work=$3
run=$(dirname "$0")/../../scripts/wine-run.sh

win() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "reproducible_check: $*" >&2; exit 1; }

epoch=1600000000
tree=(pkg/zeta.bin pkg/Alpha.cfg pkg/lib/core.dat pkg/lib/Boot.img pkg/lib.txt "pkg/固件/数据 1.bin" pkg/😀.dat
      pkg/ｧ.dat pkg/empty/ notes.txt)
rm -rf "$work" && mkdir -p "$work"
make() {  # make COPY INDEX...: the tree's entries under COPY, in the order given
  local copy=$1 name i
  shift
  for i in "$@"; do
    name=${tree[$i]}
    if [[ $name == */ ]]; then
      mkdir -p "$work/$copy/$name"
    else
      mkdir -p "$(dirname "$work/$copy/$name")"
      printf 'content of %s\n' "$name" > "$work/$copy/$name"
    fi
  done
}
count=${#tree[@]}
make first $(seq 0 $((count - 1)))
make second $(seq $((count - 1)) -1 0)
chmod 0600 "$work/second/pkg/zeta.bin"
chmod 0755 "$work/first/pkg/lib.txt"
# Times after the epoch, each its own; the first copy keeps the present.
i=0
while IFS= read -r -d '' path; do
  touch -d "@$((epoch + 1000 + i * 86400))" "$path"
  i=$((i + 1))
done < <(find "$work/second" -mindepth 1 -print0)

options=(--sort name --owner 1000 --group 100 --version-text 1.2.3.4 -q)
SOURCE_DATE_EPOCH=$epoch "$linux_tool" create -o "$work/linux.bin" --jobs 1 "${options[@]}" \
  "$work/first/pkg" "$work/first/notes.txt" > /dev/null
SOURCE_DATE_EPOCH=$epoch "$run" "$windows_tool" create -o "$(win "$work/windows.bin")" --jobs 3 "${options[@]}" \
  "$(win "$work/second/pkg")" "$(win "$work/second/notes.txt")" > /dev/null
# The option instead of the variable, and the other copy.
"$run" "$windows_tool" create -o "$(win "$work/windows-first.bin")" --mtime $epoch "${options[@]}" \
  "$(win "$work/first/pkg")" "$(win "$work/first/notes.txt")" > /dev/null

cmp "$work/linux.bin" "$work/windows.bin" || fail "the Linux and the Windows image differ"
cmp "$work/linux.bin" "$work/windows-first.bin" || fail "the Windows images of the two copies differ"
"$linux_tool" info "$work/windows.bin" > "$work/info.txt" || fail "the image is not sound: $(cat "$work/info.txt")"

# The payload between the 188-byte header and the 4-byte trailer, listed by bsdtar.
size=$(stat -c %s "$work/linux.bin")
# The reader of the pipe reads to its end, so no SIGPIPE can fail it.
head -c $((size - 4)) "$work/linux.bin" | tail -c +189 > "$work/payload.tar.gz"
TZ=UTC bsdtar -tvf "$work/payload.tar.gz" > "$work/listing.txt"
expected="-rw-r--r-- 1000 100 Jan 1 1970 ./user_ver
-rw-r--r-- 1000 100 Jan 1 1970 pkg/Alpha.cfg
-rw-r--r-- 1000 100 Jan 1 1970 pkg/lib/Boot.img
-rw-r--r-- 1000 100 Jan 1 1970 pkg/lib/core.dat
-rw-r--r-- 1000 100 Jan 1 1970 pkg/lib.txt
-rw-r--r-- 1000 100 Jan 1 1970 pkg/zeta.bin
-rw-r--r-- 1000 100 Jan 1 1970 pkg/固件/数据 1.bin
-rw-r--r-- 1000 100 Jan 1 1970 pkg/ｧ.dat
-rw-r--r-- 1000 100 Jan 1 1970 pkg/😀.dat
-rw-r--r-- 1000 100 Jan 1 1970 notes.txt"
# Mode, owner, group, date and name; the link count and size left out.
got=$(awk '{ name = $9; for (i = 10; i <= NF; i++) name = name " " $i;
             print $1, $3, $4, $6, $7, $8, name }' "$work/listing.txt")
[ "$got" = "$expected" ] || fail "bsdtar lists
$(cat "$work/listing.txt")
expected
$expected"
echo "reproducible_check: the same bytes from both systems and both copies; headers as the options say"

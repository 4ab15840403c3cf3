#!/usr/bin/env bash
# zandrel-image.exe under Wine walks a graph of folder links that holds no
# file: 20 folders, each linking four times to the next, give 2^40 paths
# (40 folders linking twice would pass the 40 links a Unix path may hold,
# Wine's own drive link included), and the run stops at the bound on folders
# entered again instead of walking for months. A
# folder reached through two links is still packed under both names. The
# links are Unix links made here, which Wine shows to Windows programs as
# the folders they name (Wine makes no Windows links or junctions).
#   link_graph_windows.sh WINDOWS_TOOL WORK_DIR [LINUX_TOOL]
set -euo pipefail
tool=$1 work=$2 linux_tool=${3:-}
run=$(dirname "$0")/../../scripts/wine-run.sh

win() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "link_graph_windows: $*" >&2; exit 1; }

# `levels` folders under $work/$1, each linking to the one below under each
# of the names `links`; the lowest holds `files` files. Prints the top folder.
ladder() {
  local root=$work/$1 levels=$2 links=$3 files=$4 below level i name
  mkdir -p "$root/bottom"
  for ((i = 0; i < files; i++)); do printf 'x' > "$root/bottom/f$i"; done
  below=$root/bottom
  for ((level = 0; level < levels; level++)); do
    mkdir "$root/l$level"
    for name in $links; do ln -s "$below" "$root/l$level/$name"; done
    below=$root/l$level
  done
  printf '%s' "$below"
}

rm -rf "$work" && mkdir -p "$work"

top=$(ladder endless 20 "a b c d" 0)
status=0
"$run" "$tool" create --quiet --output "$(win "$work/endless.bin")" --version-text 1.2.3.4 "$(win "$top")" \
  >"$work/endless.out" 2>"$work/endless.err" || status=$?
[ $status -eq 1 ] || fail "the endless graph: exit code $status, not 1: $(cat "$work/endless.err")"
grep -q 'stopped at the folder "Z:.*l19\\.*the walk has entered folders it had walked already [0-9]* times' \
  "$work/endless.err" || fail "the endless graph: not the reason expected: $(cat "$work/endless.err")"
[ ! -e "$work/endless.bin" ] && [ ! -e "$work/endless.bintmp~" ] || fail "the endless graph: a file was left"
echo "the endless graph: $(grep stopped "$work/endless.err")"

top=$(ladder twice 2 "a b" 1)
"$run" "$tool" create --quiet --output "$(win "$work/twice.bin")" --version-text 1.2.3.4 "$(win "$top")" \
  >/dev/null || fail "two links to one folder: the run failed"
if [ -n "$linux_tool" ]; then
  names=$("$linux_tool" info "$work/twice.bin" | grep -o 'l1/[ab]/[ab]/f0$' | sort | tr '\n' ' ')
  [ "$names" = "l1/a/a/f0 l1/a/b/f0 l1/b/a/f0 l1/b/b/f0 " ] || fail "two links to one folder: entries $names"
  echo "two links to one folder: packed as $names"
fi

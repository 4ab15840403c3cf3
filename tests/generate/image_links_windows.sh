#!/usr/bin/env bash
# zandrel-image.exe under Wine writes through a symbolic link at the image
# path as on Linux: the file the link names becomes the image and the link
# stays, through a chain of links and into other folders, and the temporary
# file sits beside that file; a link left at the temporary path is never
# written through, nor is what it leads to removed. The links are Unix links made here, which Wine
# shows to Windows programs as the files they name. A dangling Unix link is
# not tried: Wine shows nothing there at all.
#   image_links_windows.sh WINDOWS_TOOL WORK_DIR [LINUX_TOOL]
set -euo pipefail
tool=$1 work=$2 linux_tool=${3:-}
run=$(dirname "$0")/../../scripts/wine-run.sh

win() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "image_links_windows: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work/src" "$work/links" "$work/images"
printf 'alpha' > "$work/src/a.txt"

# An image is sound by the Linux tool, or at least starts with the magic.
is_image() {
  if [ -n "$linux_tool" ]; then
    "$linux_tool" info "$1" >/dev/null
  else
    [ "$(od -An -tx1 -N4 "$1" | tr -d ' ')" = 27052011 ]
  fi
}

# The image path `link` is a link that leads to `target`, an older image now.
check() {
  local link=$1 target=$2 name=$3
  printf 'the older image' > "$target"
  "$run" "$tool" create --output "$(win "$link")" --version-text 1.2.3.4 "$(win "$work/src/a.txt")" >/dev/null ||
    fail "$name: the run failed"
  [ -L "$link" ] || fail "$name: the link $link was replaced"
  is_image "$target" || fail "$name: $target is not the new image"
  [ ! -e "${link}tmp~" ] && [ ! -e "${target}tmp~" ] || fail "$name: a temporary file is left"
  echo "$name: the image went to $target through $link"
}

ln -s rel-target.bin "$work/links/rel.bin"
check "$work/links/rel.bin" "$work/links/rel-target.bin" "relative link"

ln -s "$work/images/abs-target.bin" "$work/links/abs.bin"
printf 'the older image' > "$work/images/abs-target.bin"
# What stands at the link's own temporary path is not the run's; what a run
# that crashed left beside the target is, and it is removed.
printf 'not the run'"'"'s' > "$work/links/abs.bintmp~"
printf 'left by a crashed run' > "$work/images/abs-target.bintmp~"
"$run" "$tool" create --output "$(win "$work/links/abs.bin")" --version-text 1.2.3.4 "$(win "$work/src/a.txt")" \
  >/dev/null || fail "absolute link: the run failed"
[ -L "$work/links/abs.bin" ] || fail "absolute link: the link was replaced"
is_image "$work/images/abs-target.bin" || fail "absolute link: the target is not the image"
[ ! -e "$work/images/abs-target.bintmp~" ] || fail "absolute link: the temporary file beside the target is left"
[ "$(cat "$work/links/abs.bintmp~")" = "not the run's" ] || fail "absolute link: the file beside the link was touched"
rm "$work/links/abs.bintmp~"
echo "absolute link: the image and its temporary file went beside $work/images/abs-target.bin"

ln -s abs.bin "$work/links/chain.bin"
check "$work/links/chain.bin" "$work/images/abs-target.bin" "chain of links"

ln -s ../images/up-target.bin "$work/links/up.bin"
check "$work/links/up.bin" "$work/images/up-target.bin" "link into the parent's folder"

# A link left at the temporary path: Wine shows it only as the file it leads
# to, and removing it through Windows would remove that file, so the run
# fails naming it and touches nothing.
printf 'the older image' > "$work/images/plain.bin"
printf 'keep me' > "$work/images/victim.txt"
ln -s victim.txt "$work/images/plain.bintmp~"
if "$run" "$tool" create --output "$(win "$work/images/plain.bin")" --version-text 1.2.3.4 \
  "$(win "$work/src/a.txt")" >/dev/null 2>"$work/leftover.err"; then
  fail "leftover link: the run succeeded"
fi
grep -q 'cannot remove the leftover temporary file ".*plain.bintmp~": it leads to ".*victim.txt"' "$work/leftover.err" ||
  fail "leftover link: unclear message: $(cat "$work/leftover.err")"
[ "$(cat "$work/images/victim.txt")" = "keep me" ] || fail "leftover link: the file it leads to was touched"
[ -L "$work/images/plain.bintmp~" ] || fail "leftover link: the link itself is gone"
[ "$(cat "$work/images/plain.bin")" = "the older image" ] || fail "leftover link: the image was touched"
echo "leftover link: refused, $work/images/victim.txt untouched"

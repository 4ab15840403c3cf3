#!/usr/bin/env bash
# The manual page of zandrel-image names every command and every option its
# --help shows, and groff renders both pages without a warning.
#   check_man.sh ZANDREL_IMAGE MAN_DIR
set -euo pipefail
tool=$1 man_dir=$2
page=$man_dir/zandrel-image.1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The page spells a dash as \-.
plain=$(sed 's/\\-/-/g' "$page")
for command in create info extract diff; do
  grep -q "^\.SY \"zandrel-image $command\"" <<<"$plain" || fail "no synopsis of $command"
  for option in $("$tool" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [ "$option" = --help ] && continue
    grep -qF -- "$option" <<<"$plain" || fail "$command's option $option is not in the page"
  done
done

for each in "$man_dir"/*.1; do
  problems=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$each" 2>&1) || fail "groff failed on $each"
  [ -z "$problems" ] || fail "groff warns on $each: $problems"
done
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks that it ships every
# expected file, that its dependencies were computed from the executables and
# that lintian finds neither an error nor a warning in it.
#   check_deb.sh BUILD_DIR VERSION REQUIRED_DEPENDENCY... -- EXPECTED_FILE...
set -euo pipefail
build=$1 version=$2
shift 2
required=()
while [ "$1" != -- ]; do required+=("$1"); shift; done
shift

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack made no .deb"; cat "$out/cpack.log"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "package version $(dpkg-deb -f "$deb" Version), expected $version"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "$@"; do
  grep -qxF "./$f" <<<"$contents" || fail "package lacks /$f"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in "${required[@]}"; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d"
done

# Root is how CI runs it; lintian's note about that is no finding.
if ! "${LINTIAN:-lintian}" --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1; then
  grep -v 'running with root privileges' "$out/lintian.log" || true
  fail "lintian found errors or warnings"
fi

[ "$failures" -eq 0 ]

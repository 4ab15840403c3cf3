#!/usr/bin/env bash
# Prepares the Windows cross build: installs the MinGW-w64 compilers, Wine
# and NSIS (the installer) when missing, then builds the Windows dependencies
# once into a prefix outside the repository (cmake/mingw-w64-x86_64.cmake
# looks there):
#   ${ZANDREL_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zandrel/win64-deps}
# A stamp in the prefix records what it was built from; while that matches,
# a run does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  nsis
  libz-mingw-w64-dev
  libarchive-dev libcli11-dev libgtest-dev nlohmann-json3-dev
  dpkg-dev
  # The zh_CN locale's sources: a test compiles it for Wine's code page 936.
  locales
)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Bump when the way the prefix is built changes, so old prefixes are rebuilt.
recipe=1
deps=${ZANDREL_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zandrel/win64-deps}
# The Windows libarchive must be the very version the Linux build links.
libarchive_version=$(dpkg-query -W -f='${source:Version}' libarchive-dev)
gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev)
cli11_version=$(dpkg-query -W -f='${Version}' libcli11-dev)
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
stamp_text="recipe $recipe
libarchive $libarchive_version
googletest $gtest_version
cli11 $cli11_version
g++-mingw-w64-x86-64-posix $mingw_version
libz-mingw-w64-dev $zlib_version"
stamp=$deps/zandrel-win64-deps.stamp

# Header-only libraries staged in the prefix the way CLI11 is below: a link
# to the headers' own folder (never /usr/include itself, where the host's C
# headers would shadow MinGW's) and a copy of the CMake config, which derives
# its include folder from where it sits. Cheap and idempotent, so it also
# runs on a prefix built before a library was added; each file appears
# whole (renamed into place), as another run may stage at the same time.
stage_header_only() {
  mkdir -p "$deps/include" "$deps/share/cmake/nlohmann_json"
  if [ ! -e "$deps/include/nlohmann" ]; then
    ln -sfn /usr/include/nlohmann "$deps/include/nlohmann.$$"
    mv -Tf "$deps/include/nlohmann.$$" "$deps/include/nlohmann"
  fi
  local config
  for config in /usr/share/cmake/nlohmann_json/*.cmake; do
    local target=$deps/share/cmake/nlohmann_json/$(basename "$config")
    if ! cmp -s "$config" "$target"; then
      cp "$config" "$target.$$"
      mv -f "$target.$$" "$target"
    fi
  done
}

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  stage_header_only
  exit 0
fi

echo "Building the Windows dependencies into $deps"
# Wipe only a prefix of ours: ZANDREL_WIN_DEPS may name any folder.
if [ -d "$deps" ] && [ -n "$(ls -A "$deps")" ] && [ ! -f "$stamp" ]; then
  echo "$deps is not empty and holds no $(basename "$stamp"); not touching it" >&2
  exit 1
fi
rm -rf "$deps"
logs=$deps/logs
mkdir -p "$logs"
# Marks the prefix as ours at once, so an interrupted build is redone.
echo incomplete >"$stamp"
work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-win64-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=2
cmake_common=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DZANDREL_WIN_DEPS="$deps"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$deps"
  -DBUILD_SHARED_LIBS=OFF
)
# --- libarchive, from Debian's source package with Debian's patches --------
# grep reads to the end: with -q it would leave at the first match, and
# the writer's SIGPIPE would fail the pipeline.
has_source() {
  apt-cache showsrc libarchive 2>/dev/null | grep -x "Version: $libarchive_version" >/dev/null
}
if ! has_source; then
  # Source entries beside the binary ones, in a file of our own so the
  # machine's own list stays untouched; same mirrors, same suites.
  src_list=/etc/apt/sources.list.d/zandrel-debian-src.sources
  if [ ! -f "$src_list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        | "${sudo[@]}" tee "$src_list" >/dev/null
    else
      src_list=/etc/apt/sources.list.d/zandrel-debian-src.list
      sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
        | "${sudo[@]}" tee "$src_list" >/dev/null
    fi
  fi
  "${sudo[@]}" apt-get update
  if ! has_source; then
    echo "libarchive source $libarchive_version is not in the archive" >&2
    exit 1
  fi
fi
# As root apt would download as _apt, who cannot write to our private folder.
apt_source=(apt-get source --only-source)
[ "$(id -u)" -ne 0 ] || apt_source+=(-o APT::Sandbox::User=root)
(cd "$work" && "${apt_source[@]}" "libarchive=$libarchive_version" >/dev/null)
libarchive_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libarchive-*')

# zlib only: the image payload is gzip, and every further codec or crypto
# library would have to be cross-built too and shipped in the executables.
cmake -S "$libarchive_src" -B "$work/libarchive-build" "${cmake_common[@]}" \
  -DENABLE_ZLIB=ON \
  -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_LZ4=OFF \
  -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF \
  -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_ICONV=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
  -DENABLE_PCREPOSIX=OFF -DPOSIX_REGEX_LIB=NONE \
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
  -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
  -DENABLE_TEST=OFF -DENABLE_COVERAGE=OFF -DENABLE_INSTALL=ON \
  -DENABLE_WERROR=OFF \
  >"$logs/libarchive-configure.log"
# Its CMake build always makes the DLL too, and its install wants both: build
# and install the static library alone, so no import library is there for
# FindLibArchive to pick instead.
cmake --build "$work/libarchive-build" -j "$jobs" --target archive_static
install -D -m 644 "$work/libarchive-build/libarchive/libarchive_static.a" \
  "$deps/lib/libarchive_static.a"
install -D -m 644 -t "$deps/include" \
  "$libarchive_src/libarchive/archive.h" "$libarchive_src/libarchive/archive_entry.h"

# --- GoogleTest, from the source libgtest-dev ships ------------------------
cmake -S /usr/src/googletest -B "$work/googletest-build" "${cmake_common[@]}" \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
  >"$logs/googletest-configure.log"
cmake --build "$work/googletest-build" -j "$jobs"
cmake --install "$work/googletest-build" >/dev/null

# --- CLI11, header only ----------------------------------------------------
# Its Debian config derives the include folder from its own location, so a
# copy in the prefix points at <prefix>/include instead of /usr/include, where
# the host's C headers would shadow MinGW's.
mkdir -p "$deps/include" "$deps/share/cmake/CLI11"
ln -s /usr/include/CLI "$deps/include/CLI"
cp /usr/share/cmake/CLI11/CLI11Config*.cmake "$deps/share/cmake/CLI11/"
stage_header_only

printf '%s\n' "$stamp_text" >"$stamp"
echo "Windows dependencies ready in $deps"

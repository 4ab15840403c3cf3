#!/usr/bin/env bash
# Cross-builds the Windows programs in release mode and puts them into
# dist/win64/ at the repository root, with the zip of both and the installer
# (packaging/windows).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-windows.sh

build=build/win64-release
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_TESTS=OFF -DZANDREL_DIALOG_BACKEND=win32
cmake --build "$build" -j 2 --target all windows_packages

# CMake lists what ships, with the version from project() in the names.
list=$build/packaging/windows/windows-dist.txt
grep -q -- '-setup\.exe$' "$list" || { echo "no installer in $list: is makensis installed?" >&2; exit 1; }
mkdir -p dist/win64
# Packages of other versions would pass for current ones.
rm -f dist/win64/Zandrel-*-win64.zip dist/win64/Zandrel-*-setup.exe
while IFS= read -r file; do
  cp "$file" dist/win64/
done <"$list"
echo "Windows programs in $PWD/dist/win64"

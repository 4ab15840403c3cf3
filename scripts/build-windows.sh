#!/usr/bin/env bash
# Cross-builds the Windows programs in release mode and puts them into
# dist/win64/ at the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-windows.sh

build=build/win64-release
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_TESTS=OFF -DZANDREL_DIALOG_BACKEND=win32
cmake --build "$build" -j 2

mkdir -p dist/win64
cp "$build/src/cli/zandrel-image.exe" "$build/src/ui/Zandrel.exe" dist/win64/
echo "Windows programs in $PWD/dist/win64"

#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# a normal build and one under AddressSanitizer and UndefinedBehaviorSanitizer;
# then cross-builds the Windows suite and runs it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure
}

run_suite build/test
run_suite build/test-sanitize -DZANDREL_SANITIZE=ON -DZANDREL_BUILD_BENCHMARKS=OFF

# Windows: a Wine prefix of the build tree's own, never ~/.wine.
scripts/setup-windows.sh
windows_start=$SECONDS
export WINEPREFIX=$PWD/build/test-win64/wine-prefix
export WINEDEBUG=-all
# The backend named: a build tree configured before the Win32 backend keeps qt.
run_suite build/test-win64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DZANDREL_DIALOG_BACKEND=win32 -DZANDREL_LINUX_TOOL="$PWD/build/test/src/cli/zandrel-image"
echo "Windows build and tests: $((SECONDS - windows_start)) s"

#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, then builds (warnings
# as errors) and runs the whole test suite twice:
# a normal build and one under AddressSanitizer and UndefinedBehaviorSanitizer;
# builds the fuzz targets and runs each briefly; then cross-builds the
# Windows suite and runs it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-format.sh

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DZANDREL_WERROR=ON "$@"
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure
}

run_suite build/test
run_suite build/test-sanitize -DZANDREL_SANITIZE=ON -DZANDREL_BUILD_BENCHMARKS=OFF

# The fuzz targets, so that they always build: clang, libFuzzer and the
# sanitizers over the project's own libraries; each runs a few seconds over
# the saved inputs.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DZANDREL_WERROR=ON -DZANDREL_FUZZ=ON -DZANDREL_BUILD_TESTS=OFF -DZANDREL_BUILD_BENCHMARKS=OFF
cmake --build build/fuzz --target zandrel_fuzzers
ctest --test-dir build/fuzz --output-on-failure

# Windows: a Wine prefix of the build tree's own, never ~/.wine.
scripts/setup-windows.sh
windows_start=$SECONDS
export WINEPREFIX=$PWD/build/test-win64/wine-prefix
export WINEDEBUG=-all
# The backend named: a build tree configured before the Win32 backend keeps qt.
run_suite build/test-win64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DZANDREL_DIALOG_BACKEND=win32 -DZANDREL_LINUX_TOOL="$PWD/build/test/src/cli/zandrel-image"
echo "Windows build and tests: $((SECONDS - windows_start)) s"

#!/usr/bin/env bash
# Builds the image reader's libFuzzer target with clang-14, AddressSanitizer
# and UndefinedBehaviorSanitizer.
#   fuzz/build.sh [OUTPUT_DIR]          (default build/fuzz)
# Then, for example:
#   mkdir -p build/fuzz/corpus
#   build/fuzz/image_reader_fuzzer -max_total_time=300 -rss_limit_mb=2048 \
#       build/fuzz/corpus fuzz/corpus fuzz/regressions
# New crashes go into fuzz/regressions once fixed; the gtest
# fuzz_inputs_test replays fuzz/corpus and fuzz/regressions in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/fuzz}
mkdir -p "$out"

sources=(
  fuzz/image_reader_fuzzer.cpp
  src/reader/image_reader.cpp
  src/payload/payload_listing.cpp
  src/payload/gzip_member.cpp
  src/payload/archive_error.cpp
  src/payload/entry_path.cpp
  src/base/text.cpp
  src/cli/info_report.cpp
  src/cli/text_escape.cpp
  src/image/crc32.cpp
  src/image/version_text.cpp
)
clang++-14 -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wall -Wextra -Werror -Isrc \
  "${sources[@]}" -larchive -lz -o "$out/image_reader_fuzzer"
echo "built $out/image_reader_fuzzer"

#!/usr/bin/env bash
# Times `zandrel-image create` (every core, and --jobs 1) beside the tools an
# operator would pick instead, on one deterministic corpus (about 200 MB:
# text, semi-compressible and random files, and a tree of 50,000 small
# files): bsdtar --format ustar -czf, GNU tar -czf, and tar -cf - | pigz -6.
# Prints medians, their ratios against the targets, peak memory, and the
# payload's size against single-stream zlib at the same level.
#
#   benchmarks/generate/create_benchmark.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured and built here (Release).
# WORK_DIR (default a new temporary folder, removed afterwards) holds the
# corpus and the outputs; about 800 MB free are needed there. ROUNDS sets
# the runs per tool (default 3). Installs pigz when it is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh pigz
build=$(realpath -m "${1:-build/bench}")
work=${2:-}
rounds=${ROUNDS:-3}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANDREL_BUILD_TESTS=OFF \
  -DZANDREL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target zandrel-image zandrel_create_benchmark_tool >/dev/null

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
helper=$build/benchmarks/generate/zandrel_create_benchmark_tool
tool=$build/src/cli/zandrel-image

if [ ! -d "$work/corpus" ]; then
  echo "making the corpus in $work/corpus ..."
  "$helper" corpus "$work/corpus"
fi
echo "corpus: $(du -sb "$work/corpus" | cut -f1) bytes in $(find "$work/corpus" -type f | wc -l) files," \
     "$(nproc) cores"
# Every run reads the corpus from the page cache.
find "$work/corpus" -type f -print0 | xargs -0 cat >/dev/null

# Each tool: a name and its command, run from $work. The measure of a shell
# pipeline counts the CPU of both sides; its peak is the larger one's.
names=(create create-j1 bsdtar gnu-tar tar+pigz)
commands=(
  "$tool create -o $work/UserApp.bin --version-text 1.0.0.1 $work/corpus"
  "$tool create --jobs 1 -o $work/UserApp-j1.bin --version-text 1.0.0.1 $work/corpus"
  "bsdtar --format ustar -czf $work/bsdtar.tgz corpus"
  "tar -czf $work/gnu.tgz corpus"
  "sh -c 'tar -cf - corpus | pigz -6 > $work/pigz.tgz'"
)
declare -A times cpus peaks
for round in $(seq "$rounds"); do
  line="round $round:"
  for i in "${!names[@]}"; do
    read -r seconds peak code cpu < <(cd "$work" && eval "\"$helper\" measure ${commands[$i]}" 2>/dev/null | tail -n 1)
    [ "$code" = 0 ] || { echo "${names[$i]} failed"; exit 1; }
    times[${names[$i]}]+="$seconds " cpus[${names[$i]}]+="$cpu "
    [ "${peaks[${names[$i]}]:-0}" -lt "$peak" ] && peaks[${names[$i]}]=$peak
    line+=" ${names[$i]} $seconds s"
  done
  echo "$line"
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
"$tool" info "$work/UserApp.bin" >/dev/null || { echo "the image is not sound"; exit 1; }
cmp -s "$work/UserApp.bin" "$work/UserApp-j1.bin" || { echo "--jobs 1 gave other bytes"; exit 1; }

image_size=$(stat -c %s "$work/UserApp.bin")
payload_size=$((image_size - 192))
zlib_size=$("$helper" zlib-size "$work/UserApp.bin")

printf '%-10s %9s %9s %10s\n' tool "median s" "CPU s" "peak MiB"
for name in "${names[@]}"; do
  printf '%-10s %9.3f %9.3f %10.1f\n' "$name" "$(echo "${times[$name]}" | median)" \
    "$(echo "${cpus[$name]}" | median)" "$(awk -v k="${peaks[$name]}" 'BEGIN { print k / 1024 }')"
done
awk -v c="$(echo "${times[create]}" | median)" -v j1="$(echo "${times[create-j1]}" | median)" \
    -v b="$(echo "${times[bsdtar]}" | median)" -v g="$(echo "${times[gnu-tar]}" | median)" \
    -v p="$(echo "${times[tar+pigz]}" | median)" -v peak="${peaks[create]}" \
    -v payload="$payload_size" -v zlib="$zlib_size" 'BEGIN {
  limit_kib = payload / 1024 + 32 * 1024
  printf "bsdtar / create:       %.3f (target >= 1.75: %s)\n", b / c, (b / c >= 1.75) ? "met" : "MISSED"
  printf "create / tar+pigz:     %.3f (target <= 1.15: %s)\n", c / p, (c / p <= 1.15) ? "met" : "MISSED"
  printf "GNU tar / create:      %.3f\n", g / c
  # Before blocks were deflated in parallel, create took 1.18 times bsdtar.
  printf "create -j1 / bsdtar:   %.3f (target <= 1.18, as before: %s)\n", j1 / b, (j1 / b <= 1.18) ? "met" : "MISSED"
  printf "peak memory of create: %.1f MiB (target payload %.1f MiB + 32 MiB: %s)\n",
         peak / 1024, payload / 1048576, (peak <= limit_kib) ? "met" : "MISSED"
  printf "payload / zlib:        %d / %d bytes = %.4f (target <= 1.005: %s)\n",
         payload, zlib, payload / zlib, (payload / zlib <= 1.005) ? "met" : "MISSED"
}'

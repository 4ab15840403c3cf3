#!/usr/bin/env bash
# Times `zandrel-image create` beside `bsdtar --format ustar -czf` on the same
# deterministic corpus (about 200 MB: text, semi-compressible and random
# files, and a tree of 50,000 small files) and prints the time ratio and the
# peak memory of both. Targets: within 5% of bsdtar's time, and peak memory
# no more than the payload size plus 16 MiB.
#
#   benchmarks/generate/create_benchmark.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured and built here (Release).
# WORK_DIR (default a new temporary folder, removed afterwards) holds the
# corpus and the outputs; about 500 MB free are needed there.
set -euo pipefail
cd "$(dirname "$0")/../.."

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
echo "corpus: $(du -sb "$work/corpus" | cut -f1) bytes in $(find "$work/corpus" -type f | wc -l) files"
# Both runs read the corpus from the page cache.
find "$work/corpus" -type f -print0 | xargs -0 cat >/dev/null

best() { sort -n | head -n 1; }
zandrel_times=() bsdtar_times=() zandrel_cpu=() bsdtar_cpu=()
zandrel_peak=0 bsdtar_peak=0
for round in $(seq "$rounds"); do
  read -r seconds peak code cpu < <("$helper" measure "$tool" create -o "$work/UserApp.bin" \
    --version-text 1.0.0.1 "$work/corpus" 2>/dev/null | tail -n 1)
  [ "$code" = 0 ] || { echo "zandrel-image create failed"; exit 1; }
  zandrel_times+=("$seconds") zandrel_cpu+=("$cpu")
  [ "$peak" -gt "$zandrel_peak" ] && zandrel_peak=$peak

  read -r seconds peak code cpu < <(cd "$work" && "$helper" measure bsdtar --format ustar -czf \
    "$work/corpus.tgz" corpus | tail -n 1)
  [ "$code" = 0 ] || { echo "bsdtar failed"; exit 1; }
  bsdtar_times+=("$seconds") bsdtar_cpu+=("$cpu")
  [ "$peak" -gt "$bsdtar_peak" ] && bsdtar_peak=$peak
  echo "round $round: zandrel-image ${zandrel_times[-1]} s (CPU ${zandrel_cpu[-1]} s)," \
       "bsdtar ${bsdtar_times[-1]} s (CPU ${bsdtar_cpu[-1]} s)"
done

zandrel_best=$(printf '%s\n' "${zandrel_times[@]}" | best)
bsdtar_best=$(printf '%s\n' "${bsdtar_times[@]}" | best)
zandrel_cpu_best=$(printf '%s\n' "${zandrel_cpu[@]}" | best)
bsdtar_cpu_best=$(printf '%s\n' "${bsdtar_cpu[@]}" | best)
image_size=$(stat -c %s "$work/UserApp.bin")
payload_size=$((image_size - 192))
tgz_size=$(stat -c %s "$work/corpus.tgz")
"$tool" info "$work/UserApp.bin" >/dev/null || { echo "the image is not sound"; exit 1; }

awk -v z="$zandrel_best" -v b="$bsdtar_best" -v zc="$zandrel_cpu_best" -v bc="$bsdtar_cpu_best" \
    -v zp="$zandrel_peak" -v bp="$bsdtar_peak" \
    -v payload="$payload_size" -v tgz="$tgz_size" -v image="$image_size" 'BEGIN {
  ratio = z / b
  limit_kib = payload / 1024 + 16 * 1024
  printf "best of runs:   zandrel-image %.3f s   bsdtar %.3f s   ratio %.3f (target <= 1.050: %s)\n",
         z, b, ratio, ratio <= 1.05 ? "met" : "MISSED"
  printf "CPU time:       zandrel-image %.3f s   bsdtar %.3f s   ratio %.3f\n", zc, bc, zc / bc
  printf "peak memory:    zandrel-image %.1f MiB   bsdtar %.1f MiB\n", zp / 1024, bp / 1024
  printf "memory target:  payload %.1f MiB + 16 MiB = %.1f MiB (%s)\n",
         payload / 1048576, limit_kib / 1024, zp <= limit_kib ? "met" : "MISSED"
  printf "sizes:          image %d bytes, payload %d bytes, bsdtar archive %d bytes\n", image, payload, tgz
}'

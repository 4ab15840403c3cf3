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
# the runs per tool (default 3), TOOLS the tools to run (default all of
# them). Installs pigz when it is missing.
#
# BASELINE=PATH adds another build's zandrel-image (baseline, baseline-j1),
# timed in the same rounds, to compare a change against.
#
# SIZE_MB (default 200) grows the corpus: beside the 200 MB tree it packs
# hard-linked copies of its large files until the total reaches SIZE_MB,
# so no fresh data is written and the list of files stays about as long.
# Each copy compresses as the first, as deflate looks back only 32 KiB.
# GNU tar is told to pack every copy whole, as create does; bsdtar stores
# the copies as links, so its figure does not compare there.
#
# LIMIT_RUN=1 adds a run past the image's 2 GiB limit: 35 hard links to one
# 64 MiB random file (64 MiB on disk). The run must fail naming the limit,
# leave the old image as it was and no temporary file, and stop once its
# output passes the limit; about 2.2 GB must be free for that while.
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
size_mb=${SIZE_MB:-200}
corpus=corpus
if [ "$size_mb" -gt 200 ]; then
  corpus=corpus-$size_mb
  if [ ! -d "$work/$corpus" ]; then
    mkdir "$work/$corpus"
    cp -al "$work/corpus" "$work/$corpus/base"
    copy=0
    while [ "$(du -sbl "$work/$corpus" | cut -f1)" -lt $((size_mb * 1000000)) ]; do
      copy=$((copy + 1))
      mkdir "$work/$corpus/copy$copy"
      cp -al "$work/corpus/text" "$work/corpus/semi" "$work/corpus/random" "$work/$corpus/copy$copy/"
    done
  fi
fi
echo "corpus: $(du -sbl "$work/$corpus" | cut -f1) bytes in $(find "$work/$corpus" -type f | wc -l) files," \
     "$(nproc) cores"
# Every run reads the corpus from the page cache.
find "$work/corpus" -type f -print0 | xargs -0 cat >/dev/null

# Each tool: a name and its command, run from $work. The measure of a shell
# pipeline counts the CPU of both sides; its peak is the larger one's.
all_names=(create create-j1 bsdtar gnu-tar tar+pigz)
all_commands=(
  "$tool create -o $work/UserApp.bin --version-text 1.0.0.1 $work/$corpus"
  "$tool create --jobs 1 -o $work/UserApp-j1.bin --version-text 1.0.0.1 $work/$corpus"
  "bsdtar --format ustar -czf $work/bsdtar.tgz $corpus"
  "tar --hard-dereference -czf $work/gnu.tgz $corpus"
  "sh -c 'tar --hard-dereference -cf - $corpus | pigz -6 > $work/pigz.tgz'"
)
if [ -n "${BASELINE:-}" ]; then
  all_names+=(baseline baseline-j1)
  all_commands+=(
    "$BASELINE create -o $work/Baseline.bin --version-text 1.0.0.1 $work/$corpus"
    "$BASELINE create --jobs 1 -o $work/Baseline-j1.bin --version-text 1.0.0.1 $work/$corpus"
  )
fi
names=() commands=()
for i in "${!all_names[@]}"; do
  if [ -z "${TOOLS:-}" ] || [[ " $TOOLS " == *" ${all_names[$i]} "* ]]; then
    names+=("${all_names[$i]}") commands+=("${all_commands[$i]}")
  fi
done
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
printf '%-10s %9s %9s %10s\n' tool "median s" "CPU s" "peak MiB"
for name in "${names[@]}"; do
  printf '%-10s %9.3f %9.3f %10.1f\n' "$name" "$(echo "${times[$name]}" | median)" \
    "$(echo "${cpus[$name]}" | median)" "$(awk -v k="${peaks[$name]}" 'BEGIN { print k / 1024 }')"
done
has() { [[ " ${names[*]} " == *" $1 "* ]]; }
if has create; then
  "$tool" info "$work/UserApp.bin" >/dev/null || { echo "the image is not sound"; exit 1; }
  image_size=$(stat -c %s "$work/UserApp.bin")
  echo "image: $image_size bytes"
  awk -v peak="${peaks[create]}" 'BEGIN {
    printf "peak memory of create: %.1f MiB (target <= 48 MiB, whatever the corpus: %s)\n",
           peak / 1024, (peak <= 48 * 1024) ? "met" : "MISSED" }'
fi
if has create && has create-j1; then
  cmp -s "$work/UserApp.bin" "$work/UserApp-j1.bin" || { echo "--jobs 1 gave other bytes"; exit 1; }
fi
if has create && has baseline; then
  cmp -s "$work/UserApp.bin" "$work/Baseline.bin" || echo "note: the baseline gave other bytes"
  awk -v c="$(echo "${times[create]}" | median)" -v b="$(echo "${times[baseline]}" | median)" \
    'BEGIN { printf "baseline / create:     %.3f\n", b / c }'
fi
if has create-j1 && has baseline-j1; then
  awk -v c="$(echo "${times[create-j1]}" | median)" -v b="$(echo "${times[baseline-j1]}" | median)" \
    'BEGIN { printf "baseline-j1 / create-j1: %.3f (target >= 1: %s)\n", b / c, (b / c >= 1) ? "met" : "MISSED" }'
fi
if has create && has bsdtar; then
  awk -v c="$(echo "${times[create]}" | median)" -v b="$(echo "${times[bsdtar]}" | median)" \
    'BEGIN { printf "bsdtar / create:       %.3f (target >= 1.85: %s)\n", b / c, (b / c >= 1.85) ? "met" : "MISSED" }'
fi
if has create && has tar+pigz; then
  awk -v c="$(echo "${times[create]}" | median)" -v p="$(echo "${times[tar+pigz]}" | median)" \
    'BEGIN { printf "create / tar+pigz:     %.3f (target <= 1.08: %s)\n", c / p, (c / p <= 1.08) ? "met" : "MISSED" }'
fi
if has create && has gnu-tar; then
  awk -v c="$(echo "${times[create]}" | median)" -v g="$(echo "${times[gnu-tar]}" | median)" \
    'BEGIN { printf "GNU tar / create:      %.3f\n", g / c }'
fi
if has create-j1 && has bsdtar; then
  # Before blocks were deflated in parallel, create took 1.18 times bsdtar.
  awk -v j1="$(echo "${times[create-j1]}" | median)" -v b="$(echo "${times[bsdtar]}" | median)" \
    'BEGIN { printf "create -j1 / bsdtar:   %.3f (target <= 1.18, as before: %s)\n", j1 / b, (j1 / b <= 1.18) ? "met" : "MISSED" }'
fi
if has create && [ "$corpus" = corpus ]; then
  payload_size=$((image_size - 192))
  zlib_size=$("$helper" zlib-size "$work/UserApp.bin")
  awk -v payload="$payload_size" -v zlib="$zlib_size" 'BEGIN {
    printf "payload / zlib:        %d / %d bytes = %.4f (target <= 1.005: %s)\n",
           payload, zlib, payload / zlib, (payload / zlib <= 1.005) ? "met" : "MISSED" }'
fi

# The links would make every later run on the corpus count them (tar's and
# bsdtar's link tables), so the copies go again.
if [ "$corpus" != corpus ]; then rm -rf "${work:?}/$corpus"; fi

if [ "${LIMIT_RUN:-0}" = 1 ]; then
  limit=$work/limit
  rm -rf "$limit" && mkdir -p "$limit/src"
  "$helper" random-file "$limit/noise" $((64 << 20))
  for i in $(seq 35); do ln "$limit/noise" "$limit/src/noise$i.bin"; done
  printf 'the image that stands' >"$limit/UserApp.bin"
  read -r seconds peak code cpu < <("$helper" measure "$tool" create -o "$limit/UserApp.bin" \
    --version-text 1.0.0.1 "$limit/src" 2>"$limit/stderr" | tail -n 1)
  echo "past the limit: exit $code after $seconds s, peak $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB:" \
       "$(tail -n 1 "$limit/stderr")"
  [ "$code" = 1 ] || { echo "the run past the limit did not fail"; exit 1; }
  grep -q "an image holds at most 2147483647 bytes" "$limit/stderr" || { echo "the limit was not named"; exit 1; }
  [ "$(cat "$limit/UserApp.bin")" = "the image that stands" ] || { echo "the old image changed"; exit 1; }
  [ ! -e "$limit/UserApp.bintmp~" ] || { echo "the temporary file was left"; exit 1; }
  rm -rf "$limit"
fi

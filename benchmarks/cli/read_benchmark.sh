#!/usr/bin/env bash
# Times `zandrel-image extract` and `zandrel-image diff` beside what an
# operator would do without them, on the create benchmark's corpus (about
# 200 MB in 50,000 files): extract beside cutting the payload out with
# tail/head and unpacking it with GNU tar or bsdtar; diff of two images that
# differ in three files beside unpacking both with GNU tar and `diff -r`.
# Prints medians and their ratios.
#
#   benchmarks/cli/read_benchmark.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured and built here (Release).
# WORK_DIR (default a new temporary folder, removed afterwards) holds the
# corpus (made when missing) and the outputs; about 1.2 GB free are needed.
# ROUNDS sets the runs per tool (default 3).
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
work=$(realpath "$work")
tool=$build/src/cli/zandrel-image
if [ ! -d "$work/corpus" ]; then
  echo "making the corpus in $work/corpus ..."
  "$build/benchmarks/generate/zandrel_create_benchmark_tool" corpus "$work/corpus"
fi

# The newer tree: the corpus with one file added, one removed and one changed,
# under a folder of the same name, so that its entries have the same names.
rm -rf "$work/read-newer" && mkdir "$work/read-newer"
newer=$work/read-newer/corpus
cp -al "$work/corpus" "$newer"
mapfile -t files < <(cd "$newer" && find . -type f | LC_ALL=C sort | head -n 2)
rm "$newer/${files[0]}"
rm "$newer/${files[1]}" && printf 'changed\n' > "$newer/${files[1]}"
printf 'added\n' > "$newer/added.txt"
"$tool" create -q --sort name -o "$work/older.bin" --version-text 1.0.0.1 "$work/corpus" > /dev/null
"$tool" create -q --sort name -o "$work/newer.bin" --version-text 1.0.0.2 "$newer" > /dev/null

payload() {  # the gzip payload between the 188-byte header and the 4-byte trailer
  local size
  size=$(stat -c %s "$1")
  tail -c +189 "$1" | head -c $((size - 192))
}
fresh() { rm -rf "$1" && mkdir "$1"; }

run_extract() { fresh "$work/x" && "$tool" extract -q "$work/older.bin" "$work/x/out" > /dev/null; }
run_gnu_tar() { fresh "$work/x" && payload "$work/older.bin" | tar -xzf - -C "$work/x"; }
run_bsdtar() { fresh "$work/x" && payload "$work/older.bin" | bsdtar -xf - -C "$work/x"; }
run_diff() { "$tool" diff "$work/older.bin" "$work/newer.bin" > "$work/diff.txt" || [ $? -eq 1 ]; }
run_tar_diff() {
  fresh "$work/a" && fresh "$work/b"
  payload "$work/older.bin" | tar -xzf - -C "$work/a"
  payload "$work/newer.bin" | tar -xzf - -C "$work/b"
  diff -r "$work/a" "$work/b" > "$work/diff-r.txt" || [ $? -eq 1 ]
}

tools=(extract gnu_tar bsdtar diff tar_diff)
declare -A times
for round in $(seq "$rounds"); do
  line="round $round:"
  for t in "${tools[@]}"; do
    sync
    start=$(date +%s.%N)
    "run_$t"
    end=$(date +%s.%N)
    s=$(awk "BEGIN { print $end - $start }")
    times[$t]+="$s "
    line+=" $t $(printf %.3f "$s") s"
  done
  echo "$line"
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A m
for t in "${tools[@]}"; do
  m[$t]=$(median "${times[$t]}")
  printf '%-10s median %.3f s\n' "$t" "${m[$t]}"
done
ratio() { awk "BEGIN { printf \"%.3f\", $1 / $2 }"; }
echo "GNU tar / extract:    $(ratio "${m[gnu_tar]}" "${m[extract]}")"
echo "bsdtar / extract:     $(ratio "${m[bsdtar]}" "${m[extract]}")"
echo "tar + diff -r / diff: $(ratio "${m[tar_diff]}" "${m[diff]}")"
echo "diff reports:"
sed 's/^/  /' "$work/diff.txt" | tail -n 8

#!/usr/bin/env bash
# Checks that every tracked C++ source of src, tests, benchmarks and fuzz is
# formatted as the tree's .clang-format says; names each file that is not.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' \
  'benchmarks/*.h' 'benchmarks/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
differ=()
for file in "${files[@]}"; do
  if ! "$format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
    differ+=("$file")
  fi
done

if [ ${#differ[@]} -ne 0 ]; then
  echo "check-format: ${#differ[@]} of ${#files[@]} files differ from .clang-format" \
       "(fix with: $format -i FILE):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format has them"

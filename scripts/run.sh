#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build/app -G Ninja
# Only what it starts: the tests and benchmarks wait for scripts/test.sh.
cmake --build build/app --target Zandrel
exec build/app/src/ui/Zandrel "$@"

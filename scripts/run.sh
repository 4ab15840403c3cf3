#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build/app -G Ninja
cmake --build build/app
exec build/app/src/ui/Zandrel "$@"

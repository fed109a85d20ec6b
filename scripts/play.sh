#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DAT_BENCH=OFF
cmake --build build/release --target airport-trip
exec build/release/airport-trip "$@"

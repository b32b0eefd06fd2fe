#!/usr/bin/env bash
# Installs what is missing, builds the game twice (plain and with sanitizers), runs every test, then fuzzes briefly.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRIVANE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRIVANE_SANITIZE=ON -DTRIVANE_BENCH=OFF -DTRIVANE_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600)

# Fuzzing of what the game reads from outside, a short fixed time per target (clang comes with deps.sh).
if command -v clang++ >/dev/null 2>&1; then
  bash scripts/fuzz.sh 20
fi

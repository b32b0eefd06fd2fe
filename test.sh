#!/usr/bin/env bash
# Installs what is missing, builds the game for the desktop (plain and with sanitizers) and for the browser,
# runs every test, then fuzzes briefly.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh

jobs=$(nproc)

# Formatting is checked first: it is the cheapest step, and a change that skipped it is caught at once.
bash scripts/format.sh --check

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Line tables only (-g1): backtraces keep their lines, and the builds take a fifth less time.
lines="-g1"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRIVANE_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $lines -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $lines -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

# The browser build and its tests in headless Chromium, beside the desktop binary they compare with.
if command -v emcc >/dev/null && command -v chromium >/dev/null && command -v npm >/dev/null; then
  TRIVANE_WERROR=ON bash scripts/web.sh --build-only
  (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
    TRIVANE_BINARY="$PWD/../../build/trivane" node --test)
else
  echo "test.sh: SKIPPED the browser build and its tests: emscripten, Chromium or npm is missing" \
    "(scripts/deps.sh installs them)" >&2
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRIVANE_SANITIZE=ON -DTRIVANE_BENCH=OFF -DTRIVANE_WERROR=ON \
  -DCMAKE_C_FLAGS_DEBUG="$lines" -DCMAKE_CXX_FLAGS_DEBUG="$lines" >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600)

# Fuzzing of what the game reads from outside, a short fixed time per target (clang comes with deps.sh).
if command -v clang++ >/dev/null 2>&1; then
  bash scripts/fuzz.sh 20
fi

#!/usr/bin/env bash
# Builds the Release configuration in build-release, runs every benchmark binary it makes (Google Benchmark,
# JSON out), prints one table of the figures against bench/goals.json and writes bench/results.json.
# A display for the windowed start-up comes from xvfb-run where none is set.
# BENCH_CORES runs the benchmarks on those cores only (taskset's list, e.g. 13,14; set LP_NUM_THREADS to their
# count for the software rasteriser), BENCH_TWO_CORES names the peer's two-core run's cores (default 0,1).
set -euo pipefail
cd "$(dirname "$0")/.."
TRIVANE_WEB=0 bash scripts/deps.sh --bench

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j"$(nproc)" >build-release/bench-build.log 2>&1 || {
  tail -30 build-release/bench-build.log
  exit 1
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
wrap=()
[ -n "${BENCH_CORES:-}" ] && wrap=(taskset -c "$BENCH_CORES")
BENCH_CORE_COUNT=$("${wrap[@]}" nproc)
export BENCH_CORE_COUNT
[ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && wrap+=(xvfb-run -a -s "-screen 0 1280x1024x24")
# Benchmarks of one long single-threaded game run (the soak-like memory figures) go alongside the others, so
# the whole set stays within a few minutes; they measure memory, not time, and so stay off BENCH_CORES.
alongside='FiftyLevels'
pids=()
for bench in build-release/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  name=$(basename "$bench")
  "$bench" --benchmark_filter="$alongside" --benchmark_out="$out/$name-alongside.json" \
    --benchmark_out_format=json >"$out/$name-alongside.txt" 2>&1 &
  pids+=($!)
done
for bench in build-release/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "running $name" >&2
  if ! "${wrap[@]}" "$bench" --benchmark_filter="-$alongside" --benchmark_out="$out/$name.json" \
      --benchmark_out_format=json >"$out/$name.txt" 2>&1; then
    tail -20 "$out/$name.txt"
    exit 1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
# The Godot peer of the level-30 playfield, in the same invocation, when godot3 and xvfb-run are installed.
BENCH_ALL_CORES="${BENCH_CORES:-}" bash bench/peer/run_peer.sh "$out/godot-peer.json"
# A binary with none of the alongside benchmarks leaves an empty result; only real ones are read.
results=()
for f in "$out"/*.json; do grep -q '"benchmarks"' "$f" && results+=("$f"); done
python3 scripts/bench_table.py bench/goals.json bench/results.json "${results[@]}"

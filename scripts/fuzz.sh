#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang into build-fuzz/ and runs each for a fixed time, side by side.
#   scripts/fuzz.sh [SECONDS]     (default 20 per target)
# Prints the executions of each target; an input that breaks a target is kept under build-fuzz/findings/ and
# makes the script fail. New inputs worth keeping collect in build-fuzz/corpus/; the seeds in the repository
# are only read. TRIVANE_FUZZ_SEED=N starts every target from seed N (CI uses 1), to repeat a run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
case "$seconds" in '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, got $seconds" >&2; exit 2 ;; esac

targets=(options app_settings driver store_values glb model_recipe screen_layout sound_bank)
jobs=$(nproc)

# -O1 with line tables only: a fifth less build time than -O2 -g, as many executions, and stacks with lines.
flags="-O1 -gline-tables-only"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_FLAGS_FUZZ="$flags" -DCMAKE_CXX_FLAGS_FUZZ="$flags" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTRIVANE_FUZZ=ON -DBUILD_TESTING=OFF -DTRIVANE_BENCH=OFF \
  >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The targets' scratch folders, in memory where possible; gone when the script ends, however it ends.
TRIVANE_FUZZ_SCRATCH=$(mktemp -d /dev/shm/trivane-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export TRIVANE_FUZZ_SCRATCH
trap 'rm -rf "$TRIVANE_FUZZ_SCRATCH"' EXIT
out=build-fuzz/runs
rm -rf "$out"
mkdir -p "$out" build-fuzz/findings
# CI runs each target from one fixed seed, so a run there is repeatable; elsewhere every run explores anew.
seed=()
[ "${TRIVANE_CI:-0}" = 1 ] && seed=(-seed="${TRIVANE_FUZZ_SEED:-1}")
[ -n "${TRIVANE_FUZZ_SEED:-}" ] && seed=(-seed="$TRIVANE_FUZZ_SEED")
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  # -timeout: an input that runs for seconds is a hang, and a finding like any other.
  build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${seed[@]}" "${dict[@]}" \
    -artifact_prefix="build-fuzz/findings/$t-" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz_$t: FAILED after ${runs:-?} executions (exit $status); the log ends:" >&2
    grep -v '^#[0-9]' "$out/$t.log" | tail -n 30 >&2
  else
    echo "fuzz_$t: ${runs:-?} executions in ${seconds} s"
  fi
done
exit "$failed"

#!/usr/bin/env bash
# Times the Godot 3 peer of the level-30 playfield (bench/peer/make_peer.py) with its GLES2 and GLES3
# renderers, on every core and on two (LP_NUM_THREADS=2 under taskset), and writes the frame times as a
# Google Benchmark JSON file for scripts/bench_table.py. Without godot3 and xvfb-run it says so and writes
# nothing.
# usage: run_peer.sh OUT.json
# BENCH_TWO_CORES names the two cores (default 0,1), BENCH_ALL_CORES the set "every core" means (default:
# the process's own).
set -euo pipefail
out=${1:?usage: run_peer.sh OUT.json}
if ! command -v godot3 >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "peer: godot3 or xvfb-run is not installed; the Godot peer is left out" >&2
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
python3 "$here/make_peer.py" "$project"
entries=()
for cores in all 2; do
  for driver in GLES2 GLES3; do
    wrap=()
    [ -n "${BENCH_ALL_CORES:-}" ] && wrap=(taskset -c "$BENCH_ALL_CORES")
    [ "$cores" = 2 ] && wrap=(env LP_NUM_THREADS=2 taskset -c "${BENCH_TWO_CORES:-0,1}")
    line=$(timeout 300 "${wrap[@]}" xvfb-run -a -s "-screen 0 540x960x24" godot3 --audio-driver Dummy \
      --video-driver "$driver" --path "$project" 2>/dev/null | grep '^peer_frame_ms' || true)
    ms=${line#peer_frame_ms }
    [ -n "$line" ] || { echo "peer: the $driver run on $cores cores printed no frame time" >&2; continue; }
    name="GodotPeerFrame/$(echo "$driver" | tr 'A-Z' 'a-z')"
    [ "$cores" = 2 ] && name="$name/cores:2"
    entries+=("{\"name\": \"$name\", \"run_name\": \"$name\", \"run_type\": \"iteration\", \"iterations\": 240, \"real_time\": $ms, \"cpu_time\": $ms, \"time_unit\": \"ms\"}")
    echo "peer: $name $ms ms" >&2
  done
done
{
  echo '{"context": {"executable": "godot3"}, "benchmarks": ['
  for i in "${!entries[@]}"; do
    [ "$i" -gt 0 ] && echo ","
    echo "${entries[$i]}"
  done
  echo ']}'
} >"$out"

#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: a window where there is a display, otherwise a bot run.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trivane
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/trivane "$@"
fi
echo "No display found: the bot plays five levels headless (one line per finished level)." >&2
log="${TMPDIR:-/tmp}/trivane-demo.log"
# The game's own log lines go to a file so the progress lines stand alone.
if build/trivane --headless --bot --levels 5 "$@" 2>"$log"; then
  echo "Done. The game's log of this run is in $log" >&2
else
  status=$?
  tail -n 5 "$log" >&2
  exit "$status"
fi

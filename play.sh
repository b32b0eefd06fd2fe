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
echo "No display found: the bot plays five levels headless." >&2
exec build/trivane --headless --bot --levels 5 "$@"

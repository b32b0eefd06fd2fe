#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: a window where there is a display, otherwise a bot run.
set -euo pipefail
cd "$(dirname "$0")"
# The browser build's packages are left to test.sh and scripts/web.sh, which use them.
TRIVANE_WEB=0 bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trivane
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The window plays on this user's saved progress (~/.local/share/trivane, or $XDG_DATA_HOME/trivane).
  exec build/trivane "$@"
fi
echo "No display found: the bot plays five levels headless (one line per finished level)." >&2
# The demo's log is this user's own, and its game a throwaway one: the player's saved progress is not touched.
state="${XDG_STATE_HOME:-$HOME/.local/state}/trivane"
mkdir -p "$state"
log="$state/demo.log"
data=$(mktemp -d "${TMPDIR:-/tmp}/trivane-demo.XXXXXX")
trap 'rm -rf "$data"' EXIT
# The game's own log lines go to a file so the progress lines stand alone.
status=0
build/trivane --headless --bot --levels 5 --data-dir "$data" "$@" 2>"$log" || status=$?
if [ "$status" -eq 0 ]; then
  echo "Done. The game's log of this run is in $log" >&2
else
  tail -n 5 "$log" >&2
  exit "$status"
fi

#!/usr/bin/env bash
# Draws every item kind of the source tree's assets into docs/kinds.png, as the playfield shows them (Mesa
# renders offscreen where there is no display), so look-alike kinds can be spotted before a player does; and
# the same sheet under deuteranopia, protanopia and tritanopia in docs/kinds-<vision>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target trivane_make_kinds_sheet >/dev/null
build/trivane_make_kinds_sheet assets docs/kinds.png
echo "wrote docs/kinds.png and docs/kinds-{deuteranopia,protanopia,tritanopia}.png"

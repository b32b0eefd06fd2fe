#!/usr/bin/env bash
# Builds the Release configuration, makes the Debian package of it with CPack, checks the package with lintian
# and prints its path and size.
set -euo pipefail
cd "$(dirname "$0")/.."
TRIVANE_WEB=0 bash scripts/deps.sh --package

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
rm -f build-release/trivane_*.deb
(cd build-release && cpack -G DEB >/dev/null)
deb=$(ls build-release/trivane_*.deb)
lintian --fail-on error,warning "$deb"
echo "$deb: $(stat -c %s "$deb") bytes"

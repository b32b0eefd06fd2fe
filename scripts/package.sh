#!/usr/bin/env bash
# Builds what the Debian package holds in its Release configuration, makes the package with CPack, checks it
# with lintian and prints its path and size.
#   scripts/package.sh [BUILD_FOLDER]     (default build-package)
# The package of one commit is the same bytes whatever the folder or the time: file times are the last
# commit's (SOURCE_DATE_EPOCH), the archives are sorted, and the build's paths are left out of the binary.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build-package}
case "$build" in /*) ;; *) build="$src/$build" ;; esac
TRIVANE_WEB=0 bash scripts/deps.sh --package

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export LC_ALL=C.UTF-8 TZ=UTC
map="-ffile-prefix-map=$src=. -ffile-prefix-map=$build=."
# Installing builds only what is asked for below, not every tool and test of the tree; the binary is linked
# with Debian's hardening (its relocations read-only once resolved, all at start).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRIVANE_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" -DTRIVANE_FALLBACK_ASSETS=/usr/share/trivane >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target trivane trivane_icon trivane_manpage trivane_changelog
rm -f "$build"/trivane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/trivane_*.deb)
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
echo "$deb: $(stat -c %s "$deb") bytes"

#!/usr/bin/env bash
# Installs every Debian package the game needs to build, test and run (with --package, also those that make
# and check its Debian package; with --bench, when it can, the engine the bench script sets the game beside);
# does nothing when all are present.
# The browser build's packages come second: when they cannot be installed the desktop build goes on without
# them (set TRIVANE_WEB=0 to leave them out, TRIVANE_WEB_REQUIRED=1 to make their failure an error).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libcli11-dev libtweeny-dev
  libbullet-dev
  libsdl2-dev libsdl2-mixer-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libstb-dev fonts-dejavu-core libtinygltf-dev
  xvfb xauth xdotool
  clang libfuzzer-14-dev
  appstream desktop-file-utils python3
)
# scripts/package.sh also needs the tools that make and check the Debian package.
[ "${1:-}" = "--package" ] && PACKAGES+=(lintian help2man appstream-util)
# scripts/bench.sh times a peer of the playfield in Godot 3 where it is installed, and goes on without it.
BENCH_PACKAGES=()
[ "${1:-}" = "--bench" ] && BENCH_PACKAGES+=(godot3)
# The browser build: the compiler, the source packages' tools, the font cutter, the browser its tests drive.
WEB_PACKAGES=(emscripten binaryen node-acorn dpkg-dev tcl fonttools chromium)
# Node's own package manager fetches the browser tests' driver; a Node from elsewhere brings its own.
command -v npm >/dev/null || WEB_PACKAGES+=(npm)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# As root apt-get runs itself, otherwise through sudo where this user may use it (asked only once something
# is missing); without either nothing can be installed, and the command to run as root is printed instead.
SUDO=unknown
can_install() {
  if [ "$SUDO" = unknown ]; then
    SUDO=none
    if [ "$(id -u)" -eq 0 ]; then
      SUDO=""
    elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
      SUDO=sudo
    fi
  fi
  [ "$SUDO" != none ]
}
as_root() { echo "as root, run: apt-get install --no-install-recommends $*"; }
updated=0
install() {
  if ! can_install; then
    echo "deps.sh: missing Debian packages: $*; $(as_root "$@")" >&2
    return 1
  fi
  echo "Installing: $*" >&2
  if [ "$updated" -eq 0 ]; then
    $SUDO apt-get update -qq || return 1
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t missing < <(missing_of "${PACKAGES[@]}")
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}" || exit 1
if [ ${#BENCH_PACKAGES[@]} -gt 0 ]; then
  mapfile -t missing < <(missing_of "${BENCH_PACKAGES[@]}")
  [ ${#missing[@]} -eq 0 ] || install "${missing[@]}" ||
    echo "deps.sh: ${missing[*]} could not be installed; the bench goes on without its peer" >&2
fi

[ "${TRIVANE_WEB:-1}" = 0 ] && [ "${TRIVANE_WEB_REQUIRED:-0}" != 1 ] && exit 0
mapfile -t missing < <(missing_of "${WEB_PACKAGES[@]}")
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${TRIVANE_WEB_REQUIRED:-0}" != 1 ] && ! can_install; then
  echo "deps.sh: the browser build goes without ${missing[*]}; $(as_root "${missing[@]}")" >&2
  exit 0
fi
if ! install "${missing[@]}"; then
  if [ "${TRIVANE_WEB_REQUIRED:-0}" = 1 ]; then
    echo "deps.sh: the browser build's packages could not be installed" >&2
    exit 1
  fi
  echo "deps.sh: the browser build's packages could not be installed; the desktop build goes on without them" >&2
fi
exit 0

#!/usr/bin/env bash
# Builds the game for the browser into build-web/, writes the site a host serves into build-web/site/, and
# serves that on http://127.0.0.1:8080/ until stopped (the precompressed copies where the browser takes them).
#   scripts/web.sh [--build-only] [--port N]     (TRIVANE_WERROR=ON makes warnings errors, as test.sh does)
# The libraries (SDL2, SDL2_mixer, Bullet, SQLite) are built from Debian's own source packages, once, into the
# per-user cache folder; they are built again only when their Debian version or our flags change.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --port=*) port=${1#--port=} ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port takes a number, got '$port'" >&2; exit 2 ;; esac

TRIVANE_WEB_REQUIRED=1 bash scripts/deps.sh
for tool in emcc em++ emcmake emar node tclsh dpkg-source; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing after installing the web packages" >&2; exit 1; }
done

# Links at -O2 and above run acorn through node; Debian installs it beside its other Node modules.
acorn_dir=$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')")
export NODE_PATH=$(dirname "$acorn_dir")
node_bin=$(command -v node)
jobs=$(nproc)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/trivane-web
mkdir -p "$cache"
log_dir=$cache/logs
mkdir -p "$log_dir"

# Flags the libraries are built with (part of each library's cache key): small, except the physics, whose
# inner loops a size build leaves uninlined at several times the cost.
size_cflags="-Oz -DNDEBUG"
speed_cflags="-Os -DNDEBUG"
flags_of() {
  case "$1" in
    bullet) echo "$speed_cflags" ;;
    sqlite) echo "$size_cflags" $sqlite_omit ;;
    *) echo "$size_cflags" ;;
  esac
}
emcc_version=$(emcc -dumpversion 2>/dev/null || emcc --version | head -1)

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# A private apt configuration whose deb-src lines mirror the system's binary entries, so that apt-get source
# works without touching the system's lists.
apt_opts=()
setup_apt() {
  [ -n "${apt_ready:-}" ] && return 0
  apt_ready=1
  local dir=$cache/apt
  mkdir -p "$dir/lists/partial" "$dir/parts"
  : >"$dir/sources.list.new"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$dir/sources.list.new"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: one deb-src line per URI and suite of each stanza whose types include deb.
    awk '
      function flush(   i, j, n, m, u, s, opt) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
          opt = signed != "" ? "[signed-by=" signed "] " : ""
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb-src " opt u[i] " " s[j] " " comps
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
      key == "types" { types = $0 } key == "uris" { uris = $0 } key == "suites" { suites = $0 }
      key == "components" { comps = $0 } key == "signed-by" { signed = $0 } key == "enabled" { enabled = $0 }
      END { flush() }' "$f" >>"$dir/sources.list.new"
  done
  sort -u "$dir/sources.list.new" >"$dir/sources.list"
  rm -f "$dir/sources.list.new"
  [ -s "$dir/sources.list" ] || { echo "web.sh: no apt entries to derive deb-src lines from" >&2; exit 1; }
  # As root apt would hand the downloads to its sandbox user, who cannot enter this cache folder.
  [ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")
  apt_opts+=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts"
            -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  echo "web.sh: reading Debian's source lists" >&2
  apt-get "${apt_opts[@]}" -qq update
}

# Unpacks a Debian source package at the given version into the cache once; prints its folder.
fetch_source() {
  local pkg=$1 version=$2
  local dir=$cache/src/${pkg}_${version}
  if [ ! -f "$dir/.unpacked" ]; then
    setup_apt
    rm -rf "$dir"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get "${apt_opts[@]}" -qq source --download-only "$pkg=$version" >/dev/null &&
      dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    mv "$dir.tmp/tree" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Prefix of a library for its key; the build runs only when that prefix has no stamp yet.
prefix_for() {
  local name=$1 key=$2
  echo "$cache/$name-$(printf '%s' "$key" | sha256sum | cut -c1-16)"
}

build_sdl2() {
  local src=$1 prefix=$2
  # The game uses SDL's window, GL context, events and audio; the rest (2D renderer, game controllers and
  # their database, haptics, sensors, ...) would only add to the download. So would the C library's iconv,
  # whose tables of Asian character sets SDL's text formatting links: SDL's own converter does for UTF-8.
  emcmake cmake -S "$src" -B "$prefix.build" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS_MINSIZEREL="$size_cflags" -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_ASSERTIONS=disabled \
    -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF \
    -DSDL_DUMMYAUDIO=OFF -DSDL_DISKAUDIO=OFF -DSDL_SYSTEM_ICONV=OFF
  cmake --build "$prefix.build" -j"$jobs"
  cmake --install "$prefix.build"
}

build_sdl2_mixer() {
  local src=$1 prefix=$2 sdl=$3
  emcmake cmake -S "$src" -B "$prefix.build" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS_MINSIZEREL="$size_cflags" -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" \
    -DCMAKE_PREFIX_PATH="$sdl" -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON
  cmake --build "$prefix.build" -j"$jobs"
  cmake --install "$prefix.build"
}

build_bullet() {
  local src=$1 prefix=$2
  # Only the three libraries the game links; single precision like Debian's own package.
  emcmake cmake -S "$src" -B "$prefix.build" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS_MINSIZEREL="$speed_cflags" -DCMAKE_C_FLAGS_MINSIZEREL="$speed_cflags" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON
  cmake --build "$prefix.build" -j"$jobs" --target LinearMath BulletCollision BulletDynamics
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  local lib
  for lib in LinearMath BulletCollision BulletDynamics; do
    find "$prefix.build" -name "lib$lib.a" -exec cp {} "$prefix/lib/" \;
  done
  (cd "$src/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \; &&
    cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/")
}

# What the browser's SQLite leaves out: the store keeps one table of keys and values, so no views, triggers,
# write-ahead log, extensions or threads (its layout check reads a table-valued pragma, so virtual tables
# stay). The parser is generated with the same choices.
sqlite_omit="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_OMIT_DEPRECATED
  -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_COMPLETE
  -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON -DSQLITE_OMIT_TRACE
  -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_AUTOINCREMENT
  -DSQLITE_OMIT_AUTOVACUUM -DSQLITE_OMIT_CTE -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_DECLTYPE
  -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_LOCALTIME
  -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_VIEW
  -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_DESERIALIZE -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_XFER_OPT
  -DSQLITE_OMIT_LIKE_OPTIMIZATION -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_BETWEEN_OPTIMIZATION
  -DSQLITE_UNTESTABLE -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0"

build_sqlite() {
  local src=$1 prefix=$2
  # The amalgamation is generated natively (it needs tclsh), then compiled once for the browser.
  rm -rf "$prefix.build" && mkdir -p "$prefix.build"
  (cd "$prefix.build" && "$src/configure" --disable-tcl >/dev/null &&
    make -j"$jobs" sqlite3.c OPTS="$(echo $sqlite_omit)" >/dev/null)
  mkdir -p "$prefix/lib" "$prefix/include"
  # shellcheck disable=SC2086
  emcc $size_cflags $sqlite_omit -c "$prefix.build/sqlite3.c" -o "$prefix.build/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$prefix.build/sqlite3.o"
  cp "$prefix.build/sqlite3.h" "$prefix/include/"
  # A smoke test of every kind of statement the store runs, under Node.
  cat >"$prefix.build/smoke.c" <<'EOF'
#include <sqlite3.h>
#include <stdio.h>
static int run(sqlite3* db, const char* sql) {
  char* err = 0;
  if (sqlite3_exec(db, sql, 0, 0, &err) != SQLITE_OK) { fprintf(stderr, "%s: %s\n", sql, err); return 1; }
  return 0;
}
int main(void) {
  sqlite3* db;
  if (sqlite3_open("/smoke.db", &db) != SQLITE_OK) return 1;
  return run(db, "PRAGMA quick_check") || run(db, "PRAGMA journal_mode=WAL") || run(db, "PRAGMA synchronous=FULL") ||
         run(db, "PRAGMA user_version=1") ||
         run(db, "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID") ||
         run(db, "BEGIN; INSERT INTO entries (key, value) VALUES ('a', 1) ON CONFLICT (key) DO UPDATE SET "
                 "value = excluded.value; COMMIT") ||
         run(db, "SELECT key, value FROM entries") || run(db, "DELETE FROM entries WHERE key = 'a'") ||
         run(db, "SELECT type, name, sql FROM sqlite_schema") ||
         run(db, "SELECT name, type, pk FROM pragma_table_xinfo('entries')") ||
         sqlite3_close(db) != SQLITE_OK;
}
EOF
  emcc -O1 -sWASM_ASYNC_COMPILATION=0 -I"$prefix/include" "$prefix.build/smoke.c" "$prefix/lib/libsqlite3.a" -o "$prefix.build/smoke.js"
  "$node_bin" "$prefix.build/smoke.js"
}

# Builds one library unless its prefix is already complete; prints the prefix. A build goes to a folder of
# its own and is moved into place whole, so that a prefix is either complete or absent.
library() {
  local name=$1 pkg=$2 dev=$3; shift 3
  local version key prefix
  version=$(source_version "$dev")
  [ -n "$version" ] || { echo "web.sh: $dev is not installed, cannot tell which $pkg to build" >&2; exit 1; }
  # The recipe's own text is part of the key, so that a changed option rebuilds the library.
  key="$pkg=$version|$(flags_of "$name")|$emcc_version|$(declare -f "build_$name" | sha256sum | cut -c1-16)|$*"
  prefix=$(prefix_for "$name" "$key")
  if [ ! -f "$prefix/.built" ]; then
    local src start=$SECONDS part=$prefix.part
    src=$(fetch_source "$pkg" "$version")
    echo "web.sh: building $name $version for the browser (log: $log_dir/$name.log)" >&2
    rm -rf "$part" "$part.build"
    # In a subshell of its own, outside any condition, so that the recipe's first failing step stops it.
    local status=0
    (set -e; "build_$name" "$src" "$part" "$@") >"$log_dir/$name.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      tail -n 20 "$log_dir/$name.log" >&2
      echo "web.sh: building $name failed" >&2
      exit 1
    fi
    rm -rf "$part.build" "$prefix"
    printf '%s\n' "$key" >"$part/.key"
    touch "$part/.built"
    mv "$part" "$prefix"
    echo "web.sh: $name built in $((SECONDS - start)) s" >&2
  fi
  touch "$prefix/.used"
  # Builds of other versions or recipes that no checkout used for a month.
  find "$cache" -maxdepth 2 -path "$cache/$name-*/.used" -mtime +30 -printf '%h\n' | xargs -r rm -rf
  echo "$prefix"
}

# Checkouts of this project share the cache: one of them builds the libraries at a time.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "web.sh: waiting for another run's build of the libraries" >&2
  flock 9
fi
lib_start=$SECONDS
# The source lists are read once up front so that the parallel builds below do not race over them.
for dev in libsdl2-dev libsdl2-mixer-dev libbullet-dev libsqlite3-dev; do
  pkg=$(dpkg-query -W -f='${source:Package}' "$dev")
  [ -f "$cache/src/${pkg}_$(source_version "$dev")/.unpacked" ] || setup_apt
done
for dev in libsdl2-dev:libsdl2 libsdl2-mixer-dev:libsdl2-mixer libbullet-dev:bullet libsqlite3-dev:sqlite3; do
  fetch_source "${dev#*:}" "$(source_version "${dev%%:*}")" >/dev/null
done

# SDL2_mixer needs SDL2; Bullet and SQLite build beside them.
library bullet bullet libbullet-dev >"$cache/.bullet.prefix" &
bullet_job=$!
library sqlite sqlite3 libsqlite3-dev >"$cache/.sqlite.prefix" &
sqlite_job=$!
sdl2=$(library sdl2 libsdl2 libsdl2-dev)
sdl2_mixer=$(library sdl2_mixer libsdl2-mixer libsdl2-mixer-dev "$sdl2")
wait "$bullet_job" || exit 1
wait "$sqlite_job" || exit 1
bullet=$(cat "$cache/.bullet.prefix")
sqlite=$(cat "$cache/.sqlite.prefix")
echo "web.sh: libraries ready in $((SECONDS - lib_start)) s" >&2
flock -u 9

# The game itself, from the same sources as the desktop build.
build_start=$SECONDS
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-sUSE_SDL=0 -DCMAKE_C_FLAGS=-sUSE_SDL=0 -DCMAKE_CROSSCOMPILING_EMULATOR="$node_bin" \
  "${launcher[@]}" -DTRIVANE_WEB_SDL2="$sdl2" -DTRIVANE_WEB_SDL2_MIXER="$sdl2_mixer" \
  -DTRIVANE_WEB_BULLET="$bullet" -DTRIVANE_WEB_SQLITE="$sqlite" -DTRIVANE_WERROR="${TRIVANE_WERROR:-OFF}" \
  -DBUILD_TESTING=OFF -DTRIVANE_BENCH=OFF >/dev/null
cmake --build build-web -j"$jobs" --target trivane trivane_make_icon
echo "web.sh: game built in $((SECONDS - build_start)) s" >&2
for f in index.html trivane-page.js trivane.js trivane.wasm trivane.data; do
  [ -f "build-web/$f" ] || { echo "web.sh: build-web/$f is missing after the build" >&2; exit 1; }
done

# The site: icons from the game's own painter, then the hashed, precompressed files.
mkdir -p build-web/icons
"$node_bin" build-web/trivane_make_icon.js 192 build-web/icons/icon-192.png
"$node_bin" build-web/trivane_make_icon.js 512 build-web/icons/icon-512.png
"$node_bin" build-web/trivane_make_icon.js 512 build-web/icons/icon-maskable-512.png maskable
echo "web.sh: the site, in build-web/site/:" >&2
"$node_bin" web/site.js build-web build-web/site "$root"

[ "$build_only" -eq 1 ] && exit 0
exec "$node_bin" web/serve.js build-web/site --port "$port"

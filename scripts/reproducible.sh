#!/usr/bin/env bash
# Checks that the Debian package is reproducible: scripts/package.sh in two build folders, then the two
# packages compared byte for byte (where they differ, the members and files that do are listed).
#   scripts/reproducible.sh [FOLDER_A FOLDER_B]     (default build-package and build-package-again)
set -euo pipefail
cd "$(dirname "$0")/.."
a=${1:-build-package}
b=${2:-build-package-again}
[ -z "$(git status --porcelain --untracked-files=no 2>/dev/null)" ] ||
  echo "reproducible.sh: the tree has uncommitted changes; both packages are made of them" >&2
for folder in "$a" "$b"; do
  mkdir -p "$folder"
  bash scripts/package.sh "$folder" >"$folder/package.log" 2>&1 || {
    tail -20 "$folder/package.log"
    exit 1
  }
done
deb_a=$(realpath "$a"/trivane_*.deb)
deb_b=$(realpath "$b"/trivane_*.deb)
if cmp -s "$deb_a" "$deb_b"; then
  echo "reproducible: $deb_a and $deb_b are the same bytes ($(sha256sum <"$deb_a" | cut -c1-64))"
  exit 0
fi
echo "NOT reproducible: $deb_a and $deb_b differ" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in a b; do
  deb=$([ $side = a ] && echo "$deb_a" || echo "$deb_b")
  mkdir -p "$work/$side" && (cd "$work/$side" && ar x "$deb" && mkdir data && tar -xf data.tar.* -C data)
done
(cd "$work" && for m in a/*; do cmp -s "$m" "b/${m#a/}" || echo "  member ${m#a/} differs"; done) >&2
diff -rq "$work/a/data" "$work/b/data" >&2 || true
exit 1

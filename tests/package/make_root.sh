#!/usr/bin/env bash
# The base of the test root: a minimal Debian of this machine's release (essential packages and
# apt) made by mmdebstrap from this machine's own apt sources, kept as a tarball in the cache so
# that later runs only unpack it. Made again when its sources change or after 30 days.
# Usage: make_root.sh SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
src=$1

need_root
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (scripts/packages.txt lists it)"
cache=$(package_cache "$src")
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <(derive_sources "$work")
[ ${#sources[@]} -gt 0 ] || skip "no Debian archive for release '$(codename)' in this machine's apt sources"
tar=$(root_tarball "$cache" "${sources[@]}")

if [ -s "$tar" ] && [ -n "$(find "$tar" -mtime -30)" ]; then
  echo "package root: cached $tar"
  exit 0
fi
echo "package root: making $tar from ${sources[*]}"
start=$(date +%s)
if ! mmdebstrap --variant=apt --mode=root --format=tar --quiet "$(codename)" "$work/root.tar" "${sources[@]}" \
    >"$work/mmdebstrap.log" 2>&1; then
  tail -n 20 "$work/mmdebstrap.log"
  skip "mmdebstrap could not make a $(codename) root from this machine's apt sources (is the archive reachable?)"
fi
mv "$work/root.tar" "$tar"
# Tarballs of other sources are of no more use.
find "$cache" -maxdepth 1 -name 'debian-*.tar' ! -path "$tar" -delete
echo "package root: made in $(($(date +%s) - start)) s ($(du -h "$tar" | cut -f1))"

#!/usr/bin/env bash
# Makes the two Debian packages from the build: the metainfo's screenshots from the built runner
# (in a window on a virtual X server), then cpack. Prints each package's name, size and the
# dependencies dpkg-shlibdeps computed.
# Usage: build_packages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1 src=$2

command -v Xvfb >/dev/null || skip "no Xvfb for the screenshots (scripts/packages.txt lists xvfb)"
command -v dpkg-shlibdeps >/dev/null || skip "no dpkg-shlibdeps (scripts/packages.txt lists dpkg-dev)"
start=$(date +%s)
"$src/packaging/take-screenshots" "$build/ferrolin" "$build/res" "$build/packaging/screenshots"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack --config CPackConfig.cmake >"$build/packages-cpack.log" 2>&1) || {
  cat "$build/packages-cpack.log"
  fail "cpack"
}
for p in ferrolin ferrolin-server; do
  deb=$(ls "$build"/packages/${p}_*.deb 2>/dev/null) || fail "cpack made no package $p"
  echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
  echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
done
echo "packages made in $(($(date +%s) - start)) s"

#!/usr/bin/env bash
# The made packages, looked at from outside: lintian (no error, no warning; its notes are shown),
# the desktop entry, the AppStream metainfo, the manual pages against the programs' own option
# lists, and what the control files and the contents hold.
# Usage: check_packages.sh BUILD_DIR RUNNER LOBBY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1 runner=$2 lobby=$3

game=$(ls "$build"/packages/ferrolin_*.deb 2>/dev/null) || skip "no game package (the test package_build makes it)"
server=$(ls "$build"/packages/ferrolin-server_*.deb 2>/dev/null) || skip "no server package (the test package_build makes it)"
for tool in lintian desktop-file-validate appstreamcli appstream-util man; do
  command -v $tool >/dev/null || skip "no $tool (scripts/packages.txt lists what the package suite uses)"
done
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$game" "$tree"
dpkg-deb -x "$server" "$tree"
problems=0
problem() {
  echo "PROBLEM: $*"
  problems=$((problems + 1))
}

echo "== lintian"
lintian --display-info --pedantic --tag-display-limit 0 "$game" "$server" 2>&1 | grep -v "running with root privileges" |
  tee "$tree/lintian.txt" || true
grep -q '^[EW]: ' "$tree/lintian.txt" && problem "lintian reports errors or warnings"
grep -q "^E: .*lintian" "$tree/lintian.txt" && problem "lintian did not run"

echo "== the desktop entry and the metainfo"
app=org.ferrolin.carom
desktop-file-validate "$tree/usr/share/applications/$app.desktop" || problem "desktop-file-validate"
icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/$app.desktop")
for size in 16 22 24 32 48 64 128 256 512; do
  [ -s "$tree/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || problem "no ${size}x$size icon named $icon"
done
metainfo="$tree/usr/share/metainfo/$app.metainfo.xml"
# The screenshots are files of the package, not pages of a web site: appstreamcli wants a web
# address for each, and that is the only thing it may find; the relaxed validation passes whole.
appstreamcli validate --no-net --no-color "$metainfo" >"$tree/appstream.txt" 2>&1 || true
cat "$tree/appstream.txt"
if grep -E '^[EW]: ' "$tree/appstream.txt" | grep -vE '^E: [^ ]+ web-url-expected file:///usr/share/ferrolin/screenshots/[a-z]+\.png$' | grep -q .; then
  problem "appstreamcli validate found more than the screenshots' local addresses"
fi
appstream-util validate-relax --nonet "$metainfo" || problem "appstream-util validate-relax"
for shot in $(sed -n 's|.*>file://\([^<]*\)</image>.*|\1|p' "$metainfo"); do
  [ -s "$tree$shot" ] || { problem "the metainfo names $shot, which the package lacks"; continue; }
  file "$tree$shot" | grep -q "PNG image data, 480 x 800" || problem "$shot: $(file -b "$tree$shot")"
done
version=$(dpkg-deb -f "$game" Version)
grep -q "<release version=\"$version\"" "$metainfo" || problem "the metainfo's release is not $version"
zcat "$tree/usr/share/doc/ferrolin/changelog.gz" | head -n 1 | grep -q "^ferrolin ($version) " || problem "the changelog's entry is not $version"

echo "== the manual pages"
man_text() { MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings -l "$1" 2>"$tree/man-warnings.txt" | col -b; }
options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }
for page in usr/share/man/man6/ferrolin.6.gz usr/share/man/man8/ferrolin-lobby.8.gz; do
  man_text "$tree/$page" >"$tree/$(basename "$page").txt"
  [ -s "$tree/$(basename "$page").txt" ] || problem "$page does not render"
  [ ! -s "$tree/man-warnings.txt" ] || { cat "$tree/man-warnings.txt"; problem "$page: groff warnings"; }
done
[ "$(readlink "$tree/usr/share/man/man8/ferrolin-online.8.gz")" = ferrolin-lobby.8.gz ] || problem "ferrolin-online(8) is not the lobby's page"
# Every option --help lists is in the page and the page has none of its own (but --help itself).
"$runner" --help | options >"$tree/help-options"
options <"$tree/ferrolin.6.gz.txt" | grep -vx -- --help >"$tree/man-options"
diff -u "$tree/help-options" "$tree/man-options" || problem "ferrolin(6) and ferrolin --help list different options"
# The lobby has no --help: its usage line is what a wrong option gets. The page also covers
# ferrolin-online accounts.
"$lobby" --bogus 2>&1 | options >"$tree/lobby-options" || true
[ -s "$tree/lobby-options" ] || problem "no usage from the lobby"
sed -n '/^OPTIONS/,/^ACCOUNTS/p' "$tree/ferrolin-lobby.8.gz.txt" | options >"$tree/lobby-man-options"
diff -u "$tree/lobby-options" "$tree/lobby-man-options" || problem "ferrolin-lobby(8) and the lobby's usage list different options"

echo "== control and contents"
for deb in "$game" "$server"; do
  echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
done
dpkg-deb -f "$game" Depends | grep -q "libsdl2-2.0-0 (>= " || problem "the game's computed dependencies lack SDL"
dpkg-deb -f "$server" Depends | grep -q "libmosquitto1 (>= " || problem "the server's computed dependencies lack libmosquitto"
dpkg-deb -f "$server" Depends | grep -qE "(^|, )mosquitto(,|$)" || problem "the server does not depend on the broker"
dpkg-deb -f "$server" Depends | grep -q "libSDL\|libsdl\|libpango" && problem "the server depends on the game's libraries"
dpkg-deb --ctrl-tarfile "$server" | tar -tvf - >"$tree/control.txt"
for script in preinst postinst prerm postrm; do
  grep -qE "^-rwxr-xr-x .* \./$script$" "$tree/control.txt" || problem "control script $script missing or not 0755"
  dpkg-deb --ctrl-tarfile "$server" | tar -xOf - "./$script" | sh -n || problem "$script is not valid sh"
done
dpkg-deb --ctrl-tarfile "$server" | tar -xOf - ./conffiles | grep -qx /etc/mosquitto/conf.d/ferrolin.conf ||
  problem "the broker's settings are not a conffile"
grep -q "^acl_file /usr/share/ferrolin-server/mosquitto/acl$" "$tree/etc/mosquitto/conf.d/ferrolin.conf" &&
  [ -s "$tree/usr/share/ferrolin-server/mosquitto/acl" ] || problem "the broker's settings name an access list the package lacks"
grep -q "^ExecStart=/usr/sbin/ferrolin-lobby .*--port $(sed -n 's/^listener \([0-9]*\).*/\1/p' "$tree/etc/mosquitto/conf.d/ferrolin.conf")" \
  "$tree/lib/systemd/system/ferrolin-lobby.service" || problem "the unit's lobby does not use the broker's port"
[ -z "$(find "$tree" -name contact_sheet.png -o -name '.assetgen-stamp' -o -name '.stamp')" ] || problem "build artefacts in the game's data"
# The data the runner loads at start, where the runner looks for it.
for f in raw/string_e.xml raw/SoundEffects.plist md/ball.md2; do
  [ -s "$tree/usr/share/games/ferrolin/$f" ] || problem "the game's data lacks $f"
done

[ $problems -eq 0 ] || fail "$problems problem(s)"
echo "package checks: all passed"

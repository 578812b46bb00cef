# Shared by the package suite's scripts (sourced).

# CTest counts exit status 77 as skipped (SKIP_RETURN_CODE).
skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
need_root() { [ "$(id -u)" -eq 0 ] || skip "needs root: the test root is made with mmdebstrap and entered with chroot"; }

# The release of this machine; the test root is the same one, so that the packages' computed
# dependencies resolve there.
codename() (
  . /etc/os-release
  echo "${VERSION_CODENAME:-}"
)

# This machine's own apt sources for the Debian archive of its release, as apt files for the test
# root: deb822 stanzas into DIR/archive.sources, one-line entries into DIR/archive.list. Other
# archives (signed by keys of their own) are left out. Prints the files written.
derive_sources() {
  local dir=$1 suite
  suite=$(codename)
  [ -n "$suite" ] || return 0
  : >"$dir/archive.sources"
  : >"$dir/archive.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && $0 ~ ("(^|\n)Suites:[^\n]*" suite) &&
      (!/(^|\n)Signed-By:/ || /debian-archive-keyring/) {
        gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb"); sub(/^\n/, ""); print }' "$f" >>"$dir/archive.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E "^deb[[:space:]]" "$f" | grep -v cdrom | grep -E "[[:space:]]${suite}([-/][^[:space:]]*)?[[:space:]]" \
      >>"$dir/archive.list" || true
  done
  [ -s "$dir/archive.sources" ] && echo "$dir/archive.sources"
  [ -s "$dir/archive.list" ] && echo "$dir/archive.list"
  return 0
}

# Where the test root's base tarball and the packages it downloads are kept between runs.
package_cache() { echo "${CAROM_PACKAGE_CACHE:-$1/.deps/package-root}"; }

# The base tarball for these sources: its name carries a digest of everything that made it.
root_tarball() {  # CACHE SOURCE_FILE...
  local cache=$1
  shift
  local key
  key=$( (
    echo "mmdebstrap $(mmdebstrap --version 2>/dev/null) variant=apt suite=$(codename) arch=$(dpkg --print-architecture)"
    cat "$@"
  ) | sha256sum | cut -c1-16)
  echo "$cache/debian-$(codename)-$key.tar"
}

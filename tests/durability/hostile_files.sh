#!/usr/bin/env bash
# The runner, held to 1 GB of address space, starts once with each hostile file a user, a broken disk
# or a broken network could leave: every start must end normally with a clear log line, and nothing
# of the player's may be lost (damaged files are kept aside, the game's own files stay).
# Usage: hostile_files.sh FERROLIN RESOURCE_ROOT
set -u
exe=$1
res=$2
work=$(mktemp -d /tmp/carom_hostile_XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

mask() { python3 -c 'import sys; d=sys.stdin.buffer.read(); sys.stdout.buffer.write(bytes(b ^ 0xA7 for b in d))'; }

# run NAME EXPECTED_LOG_TEXT [RESOURCE_ROOT]: one start with the writable directory $work/NAME.
run() {
  local name=$1 expect=$2 root=${3:-$res}
  local out="$work/$name.log"
  ( ulimit -v 1000000; exec "$exe" --headless --frames 30 --resources "$root" --writable "$work/$name" ) >"$out" 2>&1
  local status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL $name: exit status $status"; tail -3 "$out"; failures=$((failures + 1)); return 1
  fi
  if ! grep -qF -- "$expect" "$out"; then
    echo "FAIL $name: no line saying \"$expect\""; tail -5 "$out"; failures=$((failures + 1)); return 1
  fi
  echo "ok   $name: $(grep -F -- "$expect" "$out" | head -1)"
}

check() {  # check NAME CONDITION-DESCRIPTION TEST...
  local name=$1 what=$2; shift 2
  if "$@"; then :; else echo "FAIL $name: $what"; failures=$((failures + 1)); fi
}

# Settings nested 2,000 levels deep.
mkdir -p "$work/nested"
python3 -c 'print("[" * 2000 + "]" * 2000)' >"$work/nested/UserDefault.json"
run nested "UserDefault.json.corrupt" || true
check nested "the file is kept aside" test -f "$work/nested/UserDefault.json.corrupt"

# A 100 MB settings file.
mkdir -p "$work/huge"
python3 -c 'import sys; sys.stdout.write("{\"k\": \"" + "x" * (100 * 1024 * 1024) + "\"}")' >"$work/huge/UserDefault.json"
run huge "UserDefault.json.corrupt" || true
check huge "the file is kept aside" test -f "$work/huge/UserDefault.json.corrupt"

# A setting of the wrong type.
mkdir -p "$work/wrongtype"
printf '{ "plcnt": "7" }\n' >"$work/wrongtype/UserDefault.json"
run wrongtype "plcnt" || true

# A directory where the save file belongs.
mkdir -p "$work/savedir/qdgames.sav/inside"
echo keep >"$work/savedir/qdgames.sav/inside/file"
run savedir "not a regular file" || true
check savedir "what the directory held is still there" test -f "$work/savedir/qdgames.sav.corrupt/inside/file"

# A damaged save file.
mkdir -p "$work/damaged"
printf '{ "m_win3" : 12, "m_lo' | mask >"$work/damaged/qdgames.sav"
cp "$work/damaged/qdgames.sav" "$work/damaged.orig"
run damaged "kept aside as qdgames.sav.corrupt" || true
check damaged "the damaged bytes are kept" cmp -s "$work/damaged/qdgames.sav.corrupt" "$work/damaged.orig"

# A download list naming the game's own files.
mkdir -p "$work/downlist"
printf '{\n   "m_win3" : 12\n}\n' | mask >"$work/downlist/qdgames.sav"
printf '{ "agree": true }\n' >"$work/downlist/UserDefault.json"
printf 'qdgames.sav,UserDefault.json,../x,' | mask >"$work/downlist/kdownlist.lst"
run downlist "first scene" || true
check downlist "the save file is still there" test -s "$work/downlist/qdgames.sav"
check downlist "the settings are still there" test -s "$work/downlist/UserDefault.json"

# A 700-byte PNG that claims 20000 x 20000 pixels, in place of the first picture the game draws.
mkdir -p "$work/res"
cp -rs "$(cd "$res" && pwd)/." "$work/res/"
logo=$(cd "$res" && find . -name 'logo_m.png' | head -1)
if [ -n "$logo" ]; then
  rm -f "$work/res/$logo"
  python3 - "$work/res/$logo" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\0" * 600)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
  run bigpicture "20000 x 20000 is larger than" "$work/res" || true
else
  echo "FAIL bigpicture: no logo_m.png in $res"; failures=$((failures + 1))
fi

# No resource root at all: a clear refusal, not a start.
( ulimit -v 1000000; exec "$exe" --headless --resources "$work/none" --writable "$work/noroot" ) >"$work/noroot.log" 2>&1
status=$?
if [ $status -ne 0 ] && grep -q "no resource root" "$work/noroot.log"; then
  echo "ok   noroot: $(head -1 "$work/noroot.log")"
else
  echo "FAIL noroot: status $status"; cat "$work/noroot.log"; failures=$((failures + 1))
fi

echo "hostile files: $failures failure(s)"
[ $failures -eq 0 ]

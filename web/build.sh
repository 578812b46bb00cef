#!/usr/bin/env bash
# Builds the web target: the libraries from Debian's sources (once, web/build-deps.sh), the resource
# tree by the native build, the game with emscripten, and the site folder the server serves:
#   web/build.sh [--native DIR] [--out DIR] [--jobs N]
# --native is the native build whose resource tree is packed (default build/, made by
# scripts/bootstrap); --out the web build (default build-web/; the site is OUT/site). Prints the
# site folder last. A warm run rebuilds only what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${CAROM_BUILD_DIR:-$top/build}
out=${CAROM_WEB_BUILD_DIR:-$top/build-web}
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "web/build.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
native=$(realpath -m "$native")
out=$(realpath -m "$out")
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v em++ >/dev/null || { echo "web/build.sh: em++ not found (the emscripten package; scripts/bootstrap installs it)" >&2; exit 1; }

for variant in mt st; do
  CAROM_WEB_JOBS=$jobs "$top/web/build-deps.sh" "$top" $variant
done

# The resource tree, as the native build writes it.
cmake --build "$native" -j "$jobs" --target resources >"$out.resources.log" 2>&1 \
  || { tail -30 "$out.resources.log"; exit 1; }
test -f "$native/res/contact_sheet.png"

# The page with workers (cross-origin isolated) and the one on one thread (served without the headers).
mkdir -p "$out"
site=$out/site
mkdir -p "$site"
for variant in mt st; do
  game=$out/game-$variant
  threads=ON
  [ $variant = mt ] || threads=OFF
  if [ ! -f "$game/CMakeCache.txt" ]; then
    cmake -S "$top/platform/web" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_TOOLCHAIN_FILE=$top/cmake/toolchains/emscripten.cmake" "-DCAROM_WEB_RESOURCES=$native/res" \
      "-DCAROM_WEB_THREADS=$threads" >"$game.configure.log" 2>&1 \
      || { tail -40 "$game.configure.log"; rm -f "$game/CMakeCache.txt"; exit 1; }
  fi
  cmake --build "$game" -j "$jobs" >"$game.build.log" 2>&1 || { grep -E "error|Error" "$game.build.log" | head -40; exit 1; }
  for f in "$game"/ferrolin-$variant.js "$game"/ferrolin-$variant.wasm "$game"/ferrolin-$variant.data \
           "$game"/ferrolin-$variant.worker.js; do
    [ ! -f "$f" ] || cp -u "$f" "$site/"
  done
done
cp -u "$top/web/index.html" "$site/"
# The page's MQTT client for online play (scripts/bootstrap installs web/package-lock.json).
client=$top/.deps/web-client/node_modules/mqtt/dist/mqtt.min.js
[ -f "$client" ] || { echo "web/build.sh: no $client (scripts/bootstrap installs it)" >&2; exit 1; }
cp -u "$client" "$site/"
echo "$site"

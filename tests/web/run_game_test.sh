#!/usr/bin/env bash
# Builds the web target (web/build.sh) and plays it in headless Chromium (game_test.js).
#   run_game_test.sh --source REPO --native BUILD --out DIR [--jobs N]
# Exits 77 when emscripten, Chromium or puppeteer-core is not installed.
set -euo pipefail
source="" native="" out="" jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source=$2; shift 2 ;;
    --native) native=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "run_game_test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
modules=$source/.deps/web-node/node_modules
missing=()
command -v em++ >/dev/null || missing+=("em++ (emscripten)")
[ -x "${FERROLIN_CHROMIUM:-/usr/bin/chromium}" ] || missing+=("chromium")
[ -d "$modules/puppeteer-core" ] || missing+=("puppeteer-core (scripts/bootstrap installs it)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: ${missing[*]} not installed"
  exit 77
fi
t0=$(date +%s)
site=$("$source/web/build.sh" --native "$native" --out "$out" --jobs "$jobs" | tail -n1)
echo "web build: $site in $(($(date +%s) - t0)) s"
for f in "$site"/ferrolin-mt.wasm "$site"/ferrolin-mt.data; do
  echo "$(basename "$f"): $(stat -c %s "$f") bytes, gzipped $(gzip -9c "$f" | wc -c) bytes"
done
NODE_PATH="$modules" node "$source/tests/web/game_test.js" --site "$site" --artefacts "$out/artefacts"

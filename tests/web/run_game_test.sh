#!/usr/bin/env bash
# Builds the web target (web/build.sh) and plays it in headless Chromium (game_test.js).
#   run_game_test.sh --source REPO --native BUILD --out DIR [--jobs N] [--build-only | --test SCRIPT [ARG]...]
# --build-only builds the page and stops; --test runs SCRIPT (a file of tests/web) on the page
# already built in DIR, with --site and --artefacts and the ARGs after them, without building.
# Exits 77 when emscripten, Chromium or puppeteer-core is not installed.
set -euo pipefail
source="" native="" out="" jobs=2 mode=all script=game_test.js
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source=$2; shift 2 ;;
    --native) native=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-only) mode=build; shift ;;
    --test) mode=test; script=$2; shift 2; extra=("$@"); break ;;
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
site=$out/site
if [ $mode != test ]; then
  t0=$(date +%s)
  site=$("$source/web/build.sh" --native "$native" --out "$out" --jobs "$jobs" | tail -n1)
  echo "web build: $site in $(($(date +%s) - t0)) s"
  for f in "$site"/ferrolin-mt.wasm "$site"/ferrolin-mt.data; do
    echo "$(basename "$f"): $(stat -c %s "$f") bytes, gzipped $(gzip -9c "$f" | wc -c) bytes"
  done
  [ $mode = all ] || exit 0
elif [ ! -f "$site/index.html" ]; then
  echo "run_game_test.sh: no page in $site (the web_page test builds it)" >&2
  exit 1
fi
NODE_PATH="$modules" node "$source/tests/web/$script" --site "$site" --artefacts "$out/artefacts" "${extra[@]}"

#!/usr/bin/env bash
# Builds the shot series to WebAssembly with emscripten, runs it under node and in headless
# Chromium, and requires each output to be byte for byte that of a reference build.
#
#   compare_web.sh --reference BIN --source REPO --work DIR [--node-modules DIR] [--shots N] [--seed N]
#                  [--jobs N] [--no-browser]
#
# --node-modules is where puppeteer-core is installed (scripts/bootstrap puts it in
# REPO/.deps/web-node/node_modules). Exits 0 when identical, 1 when not (or when a step fails), 77
# when emscripten, node, Chromium or puppeteer-core is not installed.
set -euo pipefail

reference="" source="" work="" modules="" shots=600 seed=1 jobs=2 browser=1
while [ $# -gt 0 ]; do
  case "$1" in
    --reference) reference=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --node-modules) modules=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-browser) browser=0; shift ;;
    *) echo "compare_web.sh: unknown argument '$1'" >&2; exit 1 ;;
  esac
done
if [ -z "$reference" ] || [ -z "$source" ] || [ -z "$work" ]; then
  echo "compare_web.sh: --reference, --source and --work are required" >&2
  exit 1
fi
reference=$(realpath "$reference")
source=$(realpath "$source")
work=$(realpath -m "$work")
modules=${modules:-$source/.deps/web-node/node_modules}

missing=()
command -v em++ >/dev/null || missing+=("em++ (emscripten)")
command -v node >/dev/null || missing+=("node")
if [ $browser = 1 ]; then
  [ -x "${FERROLIN_CHROMIUM:-/usr/bin/chromium}" ] || missing+=("chromium")
  [ -d "$modules/puppeteer-core" ] || missing+=("puppeteer-core (scripts/bootstrap installs it)")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: ${missing[*]} not installed (scripts/packages.txt lists the Debian packages)"
  exit 77
fi
# Debian's emscripten finds its own node modules here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:$modules"

mkdir -p "$work"
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

t0=$(now)
# The libraries the layers link beside the system's (once; later runs find them built).
"$source/web/build-deps.sh" "$source" st >"$work/deps.log" 2>&1 || { tail -30 "$work/deps.log"; exit 1; }
if [ ! -f "$work/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if ! cmake -S "$source/tests/determinism/standalone" -B "$work" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
       "-DCAROM_SOURCE_DIR=$source" "-DCMAKE_TOOLCHAIN_FILE=$source/cmake/toolchains/emscripten.cmake" \
       >"$work/configure.log" 2>&1; then
    tail -50 "$work/configure.log"
    rm -f "$work/CMakeCache.txt"
    exit 1
  fi
fi
cmake --build "$work" -j "$jobs" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
echo "built $work/shot_series.wasm ($(stat -c %s "$work/shot_series.wasm") bytes) with $(em++ --version | head -1) in $(since "$t0") s"

# Node 18 and later have a fetch of their own that this emscripten's loader mistakes for a browser's.
run_node() { node --no-experimental-fetch "$work/shot_series.js" "$@"; }
run_browser() { node "$source/tests/web/run_series.js" --build "$work" "$@"; }
sides=(node)
[ $browser = 0 ] || sides+=(browser)

status=0
for variant in games fresh; do
  extra=()
  [ "$variant" = games ] || extra=(--fresh-table)
  ref="$work/reference-$variant.txt"
  "$reference" --seed "$seed" --shots "$shots" "${extra[@]}" >"$ref"
  compared=$(grep -c '^shot ' "$ref" || true)
  for side in "${sides[@]}"; do
    out="$work/series-$variant-$side.txt"
    t0=$(now)
    if ! "run_$side" --seed "$seed" --shots "$shots" "${extra[@]}" >"$out" 2>"$work/series-$variant-$side.err"; then
      echo "$variant, $side: the series failed"
      tail -20 "$work/series-$variant-$side.err"
      status=1
      continue
    fi
    took=$(since "$t0")
    if cmp -s "$ref" "$out"; then
      echo "$variant, $side: identical, $compared shots (seed $seed) in $took s, $(tail -1 "$out")"
      continue
    fi
    status=1
    first=$( (cmp "$ref" "$out" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
    first=${first:-1}
    agreed=$(head -n $((first - 1)) "$ref" | grep -c '^shot ' || true)
    echo "$variant, $side: DIFFERENT at line $first, after $agreed identical shots"
    echo "  reference: $(sed -n "${first}p" "$ref")"
    echo "  this one:  $(sed -n "${first}p" "$out")"
  done
done
exit $status

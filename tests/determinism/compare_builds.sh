#!/usr/bin/env bash
# Builds the shot series with another compiler or for another machine, runs it (under an emulator
# when given one) and requires its output to be byte for byte that of a reference build.
#
#   compare_builds.sh --reference BIN --source REPO --work DIR
#                     (--toolchain FILE [--run EMULATOR] | --compiler CXX) [--needs COMMAND]...
#                     [--shots N] [--seed N] [--jobs N] [--fp-contract]
#
# --shots counts the shots of each of the two series compared. --needs names a further command the
# build needs (a cross toolchain's own compiler, whose libraries another compiler links with).
# --fp-contract builds the other side with fused multiply-adds allowed, to see the comparison fail.
# Exits 0 when identical, 1 when not (or when a step fails), 77 when a compiler, a needed command
# or the emulator is not installed.
set -euo pipefail

reference="" source="" work="" toolchain="" compiler="" runner="" shots=600 seed=1 jobs=2 contract=OFF
needs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reference) reference=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --toolchain) toolchain=$2; shift 2 ;;
    --compiler) compiler=$2; shift 2 ;;
    --run) runner=$2; shift 2 ;;
    --needs) needs+=("$2"); shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --fp-contract) contract=ON; shift ;;
    *) echo "compare_builds.sh: unknown argument '$1'" >&2; exit 1 ;;
  esac
done
if [ -z "$reference" ] || [ -z "$source" ] || [ -z "$work" ] || { [ -z "$toolchain" ] && [ -z "$compiler" ]; }; then
  echo "compare_builds.sh: --reference, --source, --work and --toolchain or --compiler are required" >&2
  exit 1
fi

# CMake runs elsewhere: every path absolute.
reference=$(realpath "$reference")
source=$(realpath "$source")
work=$(realpath -m "$work")
[ -z "$toolchain" ] || toolchain=$(realpath "$toolchain")

# What this side needs, or a skip that says what is missing.
if [ -n "$toolchain" ]; then
  cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER \([^ )]*\)).*/\1/p' "$toolchain")
else
  cxx=$compiler
fi
missing=()
command -v "$cxx" >/dev/null || missing+=("the compiler $cxx")
for need in "${needs[@]}"; do command -v "$need" >/dev/null || missing+=("$need"); done
[ -z "$runner" ] || command -v "$runner" >/dev/null || missing+=("the emulator $runner")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: ${missing[*]} not installed (scripts/packages.txt lists the Debian packages)"
  exit 77
fi

mkdir -p "$work"
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# Configured once; later runs rebuild only what changed. A folder configured with the other
# contract setting is configured anew.
t0=$(now)
if [ -f "$work/CMakeCache.txt" ] && ! grep -qx "SERIES_FP_CONTRACT:BOOL=$contract" "$work/CMakeCache.txt"; then
  rm -f "$work/CMakeCache.txt"
fi
if [ ! -f "$work/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  args=(-S "$source/tests/determinism/standalone" -B "$work" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release
        "-DCAROM_SOURCE_DIR=$source" "-DSERIES_FP_CONTRACT=$contract")
  if [ -n "$toolchain" ]; then
    args+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
  else
    args+=("-DCMAKE_CXX_COMPILER=$compiler")
  fi
  if ! cmake "${args[@]}" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    rm -f "$work/CMakeCache.txt"
    exit 1
  fi
fi
cmake --build "$work" -j "$jobs" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
echo "built $work/shot_series with $cxx${toolchain:+ ($(basename "$toolchain"))} (fused multiply-add: $contract) in $(since "$t0") s"

# A flag that stopped reaching the compiler would let fused multiply-adds into the simulation even
# when this seed happens not to show it: no function of ours or of Box2D (C++, so mangled _Z...)
# may contain one. The C library's own maths functions are not built here and may.
objdump=""
if [ -n "$toolchain" ] && grep -q 'CMAKE_SYSTEM_PROCESSOR aarch64' "$toolchain"; then
  objdump=aarch64-linux-gnu-objdump
fi
if [ "$contract" = OFF ] && [ -n "$objdump" ] && command -v "$objdump" >/dev/null; then
  fused=$("$objdump" -d "$work/shot_series" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $2; next }
    /\t(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\t/ { if (fn ~ /^<(_Z|main>)/) n[fn]++ }
    END { for (f in n) print f, n[f] }')
  if [ -n "$fused" ]; then
    echo "FAILED: fused multiply-adds in code built with -ffp-contract=off:"
    echo "$fused" | head -20
    exit 1
  fi
  echo "no fused multiply-add in the series, the engine or Box2D"
fi

# Both kinds of series: whole games, where every shot starts where the last one left the balls
# (so one differing bit shows in every later shot), and fresh tables, where every shot starts from
# its own random layout (so each shot shows on its own whether the builds agree).
status=0
for variant in games fresh; do
  extra=()
  [ "$variant" = games ] || extra=(--fresh-table)
  ref="$work/reference-$variant.txt" out="$work/series-$variant.txt"
  t0=$(now)
  "$reference" --seed "$seed" --shots "$shots" "${extra[@]}" >"$ref"
  ref_time=$(since "$t0")
  t0=$(now)
  if [ -n "$runner" ]; then
    "$runner" "$work/shot_series" --seed "$seed" --shots "$shots" "${extra[@]}" >"$out"
  else
    "$work/shot_series" --seed "$seed" --shots "$shots" "${extra[@]}" >"$out"
  fi
  echo "$variant: reference ${ref_time} s, this build${runner:+ under $runner} $(since "$t0") s"

  compared=$(grep -c '^shot ' "$ref" || true)
  if cmp -s "$ref" "$out"; then
    echo "$variant: identical, $compared shots (seed $seed), $(tail -1 "$out")"
    continue
  fi
  status=1
  # Where the two tables first part: the line, and the shots that still agreed before it.
  first=$( (cmp "$ref" "$out" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
  first=${first:-1}
  agreed=$(head -n $((first - 1)) "$ref" | grep -c '^shot ' || true)
  differ=$(diff <(grep '^shot ' "$ref") <(grep '^shot ' "$out") | grep -c '^<' || true)
  echo "$variant: DIFFERENT at line $first, after $agreed identical shots; $differ of $compared shots differ"
  echo "  reference: $(sed -n "${first}p" "$ref")"
  echo "  this one:  $(sed -n "${first}p" "$out")"
done
exit $status

#!/usr/bin/env bash
# The rules engine library stands alone: a program linked against it and what it links (the game's
# helpers, the engine's base, Box2D) reaches no other library of the engine or the game, holds no
# drawing, text or sound symbol, and plays the seeded series exactly as the whole game's build does.
#
#   check_table_alone.sh --alone BIN --full BIN --links FILE --base LIB [--shots N]
#
# --links lists the targets the alone program's link line reaches, one a line; --base is the
# engine's base library, the only part of the engine the program may hold.
set -euo pipefail

alone="" full="" links="" base="" shots=300
while [ $# -gt 0 ]; do
  case "$1" in
    --alone) alone=$2; shift 2 ;;
    --full) full=$2; shift 2 ;;
    --links) links=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    *) echo "check_table_alone.sh: unknown argument '$1'" >&2; exit 1 ;;
  esac
done
if [ -z "$alone" ] || [ -z "$full" ] || [ -z "$links" ] || [ -z "$base" ]; then
  echo "check_table_alone.sh: --alone, --full, --links and --base are required" >&2
  exit 1
fi
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The link line: the rules engine, the helpers, the engine's base, Box2D and the thread library.
allowed=" carom_table carom_utils engine_base box2d_table Threads::Threads "
while read -r lib; do
  [ -n "$lib" ] || continue
  case "$allowed" in
    *" $lib "*) ;;
    *) fail "the link line reaches $lib" ;;
  esac
done < "$links"
echo "link line: $(tr '\n' ' ' < "$links")"

# No shared library that draws, shapes text, plays sound or speaks HTTP.
needed=$(readelf -d "$alone" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "needs: $needed"
for lib in $needed; do
  case "$lib" in
    *GL*|*EGL*|*pango*|*cairo*|*freetype*|*fontconfig*|*harfbuzz*|*SDL*|*png*|*webp*|*curl*|*jsoncpp*|*mosquitto*)
      fail "the program needs $lib" ;;
  esac
done

# No such symbol, defined or wanted.
syms=$(nm -C "$alone" 2>/dev/null; nm -C -D "$alone" 2>/dev/null || true)
bad=$(printf '%s\n' "$syms" | grep -E ' (gl[A-Z][A-Za-z]*|egl[A-Z][A-Za-z]*|pango_[a-z_]+|cairo_[a-z_]+|FT_[A-Z][A-Za-z_]*|FcConfig[A-Za-z]*|SDL_[A-Za-z_]+|Mix_[A-Za-z_]+|curl_[a-z_]+|png_[a-z_]+|WebP[A-Za-z]+)(@|$)' || true)
if [ -n "$bad" ]; then
  fail "drawing, text or sound symbols in the program:"
  printf '%s\n' "$bad" | head -20
fi

# Of the engine, only what its base library defines.
base_defs=$(nm -C --defined-only "$base" | awk '$2 ~ /^[TtWwBbDdRrVv]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u)
prog_engine=$(nm -C --defined-only "$alone" | awk '$2 ~ /^[TtWw]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
              grep -E '^engine::' | sort -u || true)
extra=$(comm -23 <(printf '%s\n' "$prog_engine" | sed '/^$/d') <(printf '%s\n' "$base_defs"))
if [ -n "$extra" ]; then
  fail "engine code beyond its base in the program:"
  printf '%s\n' "$extra" | head -20
fi
echo "engine functions in the program: $(printf '%s\n' "$prog_engine" | sed '/^$/d' | wc -l), all from its base"

# The series alone and in the whole game's build, both kinds, byte for byte.
for kind in "" --fresh-table; do
  a=$("$alone" --shots "$shots" $kind)
  f=$("$full" --shots "$shots" $kind)
  echo "series ${kind:-whole-games}: alone $(printf '%s\n' "$a" | tail -n1), full build $(printf '%s\n' "$f" | tail -n1)"
  if [ "$a" != "$f" ]; then
    fail "the series ${kind:-whole-games} differs between the two builds"
    diff <(printf '%s\n' "$a") <(printf '%s\n' "$f") | head -10
  fi
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "the rules engine stands alone"

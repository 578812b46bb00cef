#!/usr/bin/env bash
# How long the game takes to end when its window is closed while the computer is searching.
# The windowed game (under a virtual display) plays a two-player game of computer hands at the
# top level; the demo closes the window, as its close button does, at the first frame of the
# hand's aim after its third shot, when the hand has just started its search. strace marks the
# close (the runner's report line, written as the window's loop ends) and the process's exit; the
# threads started in the seconds before the close and still running at it are the search's.
#   bench/pool/close_during_search.sh BUILD_DIR [RUNS]
# Prints, per run, the close-to-exit time and when the search's threads started and ended.
set -euo pipefail
build=${1:?usage: close_during_search.sh BUILD_DIR [RUNS]}
runs=${2:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((seed = 5; seed < 5 + runs; ++seed)); do
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1024x1024x24" stdbuf -oL \
    strace -f -ttt -o "$work/trace" -e trace=write,exit_group,clone3,clone \
    "$build/ferrolin" --stats --resources "$build/res" --writable "$work/data" --demo --demo-games t3 \
    --demo-strength champion --demo-no-pause --demo-close 1:3 --seed "$seed" >"$work/out" 2>&1
  python3 - "$work/trace" "$seed" <<'EOF'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
close = end = None
born, died = {}, {}
for line in lines:
    parts = line.split()
    t = float(parts[1])
    if close is None and 'write(1, "frames:' in line:
        close = t
    if 'exit_group' in line:
        end = t
    m = re.search(r'clone3?\(.*\) = (\d+)', line)
    if m:
        born[m.group(1)] = t
    if '+++ exited' in line:
        died[parts[0]] = t
if close is None or end is None:
    sys.exit(f"seed {sys.argv[2]}: no close or no exit in the trace")
search = [t for t, b in born.items() if close - 3 < b < close and died.get(t, float('inf')) > close]
ms = lambda s: 1000.0 * s
print(f"seed {sys.argv[2]}: close to exit {ms(end - close):.1f} ms; search threads alive at the close: "
      f"{len(search)}, started {', '.join(f'{ms(close - born[t]):.0f}' for t in search)} ms before it, "
      f"ended {', '.join(f'{ms(died[t] - close):.1f}' for t in search if t in died)} ms after it")
EOF
done

#!/bin/sh
# The run script without a display, in a copy of its own whose build step only reports that it ran:
# the script must stop before the build with one line on how to run anyway.
set -u
top=$1
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/scripts"
printf '#!/bin/sh\necho "the build ran"\nexit 0\n' >"$dir/scripts/bootstrap"
chmod +x "$dir/scripts/bootstrap"
cp "$top/run" "$dir/run"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run" 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -ne 0 ] || { echo "FAIL: exit status 0"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL: not one line"; exit 1; }
case $out in
  *"no display"*--headless*xvfb-run*) exit 0 ;;
  *) echo "FAIL: no advice"; exit 1 ;;
esac

#!/usr/bin/env bash
# The packages as a user gets them: installed with apt-get into a fresh minimal Debian root, which
# resolves their dependencies from the archive. Then, in that root and a network namespace of its
# own (loopback only): the game starts headless without a flag and reaches its first scene, the
# flag and the variable still name other roots, the demo plays one game; the server's first run
# made the lobby's account, the unit is in place, enabled and verified, and the lobby, started as
# the unit starts it, pairs two players through the broker on the packaged settings. Last, purging
# the server and removing the game leave nothing of either behind.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR ONLINE_PEER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if [ "${1:-}" = --stage ]; then
  stage=$2
  shift 2
else
  stage=host
fi
build=$1 src=$2 peer=$3
work="$build/package-test"
root="$work/root"
cache=$(package_cache "$src")

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games LANG=C.UTF-8 "$@"; }
# As a person on the machine: an unprivileged user with a home of its own and no display.
as_player() {
  chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin:/usr/games HOME=/home/player LANG=C.UTF-8 "$@"
}
step() { echo "== $*"; }
# Runs the command with its output in LOG; on failure shows the log and fails with WHAT.
must() {  # LOG WHAT COMMAND...
  local log=$1 what=$2 rc=0
  shift 2
  "$@" >"$log" 2>&1 || rc=$?
  [ $rc -eq 0 ] || { cat "$log"; fail "$what (exit status $rc)"; }
}

case "$stage" in
host)
  need_root
  debs=("$build"/packages/ferrolin_*.deb "$build"/packages/ferrolin-server_*.deb)
  for d in "${debs[@]}"; do [ -f "$d" ] || skip "no package $d (the test package_build makes them)"; done
  sources_dir=$(mktemp -d)
  mapfile -t sources < <(derive_sources "$sources_dir")
  [ ${#sources[@]} -gt 0 ] || skip "no Debian archive in this machine's apt sources"
  tar=$(root_tarball "$cache" "${sources[@]}")
  rm -rf "$sources_dir"
  [ -s "$tar" ] || skip "no base root at $tar (the test package_root makes it)"
  unshare --mount --pid --fork true 2>/dev/null || skip "cannot make mount and process namespaces here"
  command -v ip >/dev/null || skip "no ip (iproute2) to bring the test namespace's loopback up"
  command -v mosquitto_sub >/dev/null || skip "no mosquitto_sub (scripts/packages.txt lists mosquitto-clients)"

  start=$(date +%s)
  rm -rf "$work"
  mkdir -p "$root/tmp/debs" "$cache/archives/partial" "$cache/lists/partial"
  tar -xf "$tar" -C "$root"
  cp "${debs[@]}" "$root/tmp/debs/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # Nothing a package installs is started inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 0755 "$root/usr/sbin/policy-rc.d"
  echo "unpacked the base root in $(($(date +%s) - start)) s"
  # The mounts (and every process started in the root) end with the namespaces.
  status=0
  unshare --mount --propagation private --pid --fork --kill-child -- "$0" --stage root "$@" || status=$?
  [ $status -ne 0 ] || rm -rf "$work"
  echo "package install test: $(($(date +%s) - start)) s"
  exit $status
  ;;

root)
  mount -t proc proc "$root/proc"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  mount --bind "$cache/lists" "$root/var/lib/apt/lists"
  apt_opts=(-y -q -o APT::Sandbox::User=root -o Dpkg::Options::=--force-unsafe-io -o Dpkg::Use-Pty=0)

  step "apt-get update"
  t=$(date +%s)
  in_root apt-get "${apt_opts[@]}" update >"$work/update.log" 2>&1 || {
    tail -n 20 "$work/update.log"
    skip "apt-get update failed in the test root: the Debian archive is not reachable"
  }
  echo "   $(($(date +%s) - t)) s"
  step "apt-get install the two packages (and systemd, to verify the unit with)"
  t=$(date +%s)
  debs=()
  for f in "$root"/tmp/debs/*.deb; do debs+=("/tmp/debs/${f##*/}"); done
  if ! in_root apt-get "${apt_opts[@]}" install --no-install-recommends "${debs[@]}" systemd >"$work/install.log" 2>&1; then
    tail -n 40 "$work/install.log"
    fail "the packages do not install"
  fi
  echo "   $(($(date +%s) - t)) s, $(grep -c '^Setting up' "$work/install.log") packages set up"
  for p in ferrolin ferrolin-server; do
    in_root dpkg-query -W -f='${Status}\n' "$p" | grep -qx "install ok installed" || fail "$p is not installed"
  done

  step "the files are in place"
  for f in /usr/games/ferrolin /usr/sbin/ferrolin-lobby /usr/sbin/ferrolin-online; do
    [ -x "$root$f" ] || fail "$f is not an installed program"
  done
  for f in /usr/share/games/ferrolin/raw/string_e.xml /usr/share/games/ferrolin/md/ball.md2 \
      /lib/systemd/system/ferrolin-lobby.service /etc/mosquitto/conf.d/ferrolin.conf \
      /usr/share/applications/org.ferrolin.carom.desktop /usr/share/metainfo/org.ferrolin.carom.metainfo.xml \
      /usr/share/icons/hicolor/16x16/apps/org.ferrolin.carom.png /usr/share/icons/hicolor/512x512/apps/org.ferrolin.carom.png \
      /usr/share/man/man6/ferrolin.6.gz /usr/share/man/man8/ferrolin-lobby.8.gz; do
    [ -s "$root$f" ] || fail "$f is missing"
  done

  step "the server's first run made the accounts and said where the passwords are"
  state=/var/lib/ferrolin-server
  grep -q "passwords in $state/credentials/" "$work/install.log" || fail "the set-up did not say where the passwords are"
  [ "$(in_root stat -c '%a %U' "$state/credentials")" = "700 root" ] || fail "credentials/ is $(in_root stat -c '%a %U' "$state/credentials")"
  [ "$(in_root stat -c '%a %U' "$state/credentials/lobby")" = "600 root" ] || fail "credentials/lobby is $(in_root stat -c '%a %U' "$state/credentials/lobby")"
  [ "$(head -n 1 "$root$state/credentials/lobby" | tr -d '\n' | wc -c)" -ge 16 ] || fail "the lobby's password is short"
  [ "$(in_root stat -c '%a %U %G' "$state/passwd")" = "640 root mosquitto" ] || fail "passwd is $(in_root stat -c '%a %U %G' "$state/passwd")"
  grep -q '^lobby:\$' "$root$state/passwd" || fail "the broker's password file has no hash for the lobby"

  step "the unit is enabled and verifies"
  [ "$(readlink "$root/etc/systemd/system/multi-user.target.wants/ferrolin-lobby.service")" = /lib/systemd/system/ferrolin-lobby.service ] ||
    fail "the lobby's unit is not enabled"
  in_root systemd-analyze verify --man=no /lib/systemd/system/ferrolin-lobby.service || fail "systemd-analyze verify"

  # The rest uses no network but loopback.
  unshare --net -- "$0" --stage offline "$build" "$src" "$peer"

  step "purged and removed, nothing is left"
  in_root apt-get "${apt_opts[@]}" purge ferrolin-server >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge"; }
  in_root apt-get "${apt_opts[@]}" remove ferrolin >>"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "remove"; }
  for f in "$state" /etc/mosquitto/conf.d/ferrolin.conf /lib/systemd/system/ferrolin-lobby.service \
      /etc/systemd/system/multi-user.target.wants/ferrolin-lobby.service /usr/games/ferrolin /usr/share/games/ferrolin; do
    [ ! -e "$root$f" ] && [ ! -L "$root$f" ] || fail "$f is still there"
  done
  ;;

offline)
  ip link set lo up
  mkdir -p "$root/home/player"
  chown 1000:1000 "$root/home/player"

  step "the game starts headless without a flag, from the installed data"
  must "$work/first.log" "ferrolin without a flag" as_player ferrolin
  grep -Eq '^first scene: [A-Za-z]+' "$work/first.log" || { cat "$work/first.log"; fail "no first scene"; }
  grep -m1 '^first scene:' "$work/first.log"
  [ -d "$root/home/player/.local/share/ferrolin" ] || fail "the game kept no settings in the player's home"
  # A flag or the variable names another root; one that is not there stops the game, named.
  for how in flag variable; do
    if [ $how = flag ]; then
      as_player ferrolin --resources /nowhere >"$work/other.log" 2>&1 && fail "--resources /nowhere was ignored"
    else
      as_player FERROLIN_RESOURCE_ROOT=/nowhere ferrolin >"$work/other.log" 2>&1 && fail "FERROLIN_RESOURCE_ROOT was ignored"
    fi
    grep -q "no resource root at /nowhere" "$work/other.log" || { cat "$work/other.log"; fail "the $how: no word of /nowhere"; }
  done

  step "the demo plays one game headless"
  must "$work/demo.log" "the demo" as_player ferrolin --demo --demo-games s3 --demo-count 1 --frames 200000 --stats \
    --table-log /home/player/table.log
  frames=$(sed -n 's/^frames: \([0-9]*\) on virtual time$/\1/p' "$work/demo.log")
  [ -n "$frames" ] && [ "$frames" -lt 200000 ] || { cat "$work/demo.log"; fail "the demo did not end by itself"; }
  shots=$(grep -c '^game 1 shot ' "$root/home/player/table.log" || true)
  [ "$shots" -ge 1 ] || fail "the demo's game has no settled shot"
  grep -q '^game 2 ' "$root/home/player/table.log" && fail "the demo went on past its one game"
  echo "   one game of $shots shots in $frames frames"

  step "the lobby pairs two players through the broker on the packaged settings"
  must "$work/accounts.log" "ferrolin-online accounts" in_root ferrolin-online accounts --dir /var/lib/ferrolin-server \
    --player alice --player bob
  cat "$work/accounts.log"
  [ "$(in_root stat -c '%G %a' "/var/lib/ferrolin-server/passwd")" = "mosquitto 640" ] || fail "adding accounts lost the broker's read access"
  # What the broker's own service makes before it starts it.
  in_root install -d -o mosquitto -g mosquitto /run/mosquitto /var/log/mosquitto
  pids=()
  stop_all() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
  trap stop_all EXIT
  # Debian's own broker settings, which read ours from conf.d.
  in_root mosquitto -c /etc/mosquitto/mosquitto.conf >"$work/broker.log" 2>&1 &
  pids+=($!)
  # The lobby as its unit starts it: the unit's own command line, the password handed over as a
  # credential, a user of its own and the state folder as its working folder.
  exec_start=$(sed -n 's/^ExecStart=//p' "$root/lib/systemd/system/ferrolin-lobby.service")
  creds=/run/credentials/ferrolin-lobby.service
  mkdir -p "$root$creds" "$root/var/lib/ferrolin-lobby"
  cp "$root/var/lib/ferrolin-server/credentials/lobby" "$root$creds/lobby"
  chown -R 61234:61234 "$root$creds" "$root/var/lib/ferrolin-lobby"
  chmod 0500 "$root$creds"
  chmod 0400 "$root$creds/lobby"
  # shellcheck disable=SC2086 # the unit's words
  chroot --userspec=61234:61234 "$root" env -i PATH=/usr/bin:/bin sh -c "cd /var/lib/ferrolin-lobby && exec ${exec_start//%d/$creds}" \
    >"$work/lobby.log" 2>&1 &
  lobby=$!
  pids+=($lobby)
  # Generous waits (each ends at once when met): the suite may run at a low priority beside builds.
  for _ in $(seq 600); do
    grep -q "lobby: ready" "$work/lobby.log" && break
    sleep 0.1
  done
  grep -q "lobby: ready" "$work/lobby.log" || { cat "$work/lobby.log" "$root/var/log/mosquitto/mosquitto.log"; fail "the lobby is not ready"; }
  # No account, no entry.
  mosquitto_sub -h 127.0.0.1 -p 1883 -t 'carom/#' -C 1 -W 3 >"$work/anonymous.log" 2>&1 || true
  grep -qi "not authori" "$work/anonymous.log" || { cat "$work/anonymous.log"; fail "an anonymous client was not refused"; }
  for name in alice bob; do
    cp "$root/var/lib/ferrolin-server/credentials/$name" "$work/$name.pw"
    "$peer" 1883 "$name" "$work/$name.pw" startmatch >"$work/$name.log" 2>&1 &
    pids+=($!)
    sleep 0.3
  done
  paired() { grep 'setopp' "$work/$1.log" | grep -q "\\\\\"name\\\\\":\\\\\"$2\\\\\""; }
  for _ in $(seq 600); do
    paired alice bob && paired bob alice && break
    sleep 0.1
  done
  paired alice bob && paired bob alice || {
    cat "$work/alice.log" "$work/bob.log" "$work/lobby.log"
    fail "the two players were not paired"
  }
  grep -h 'setopp' "$work/alice.log" "$work/bob.log"
  kill -TERM "$lobby"
  status=0
  wait "$lobby" || status=$?
  [ $status -eq 0 ] || { cat "$work/lobby.log"; fail "the lobby ended with $status on TERM"; }
  ;;
esac

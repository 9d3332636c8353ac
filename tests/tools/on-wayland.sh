#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own, weston's headless
# backend, ended with the command. An X server the caller has (DISPLAY) stays
# offered beside it, as XWayland is on a desktop session; without one, the
# session is pure Wayland. usage: on-wayland.sh COMMAND [ARGUMENT...]
set -euo pipefail
state=$(mktemp -d)
chmod 700 "$state"
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$state
weston --backend=headless-backend.so --socket=varnholm-wayland --idle-time=0 --no-config \
  >"$state/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$state/varnholm-wayland" ] && break; sleep 0.1; done
[ -S "$state/varnholm-wayland" ] || { echo "on-wayland: weston did not start" >&2; cat "$state/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY=varnholm-wayland XDG_SESSION_TYPE=wayland
"$@"

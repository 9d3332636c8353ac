#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own, weston, ended with the
# command. An X server the caller has (DISPLAY) stays offered beside it, as
# XWayland is on a desktop session. With --seat the compositor runs in a
# window on that X server instead, which gives it a keyboard and a pointer as
# a user's session has, and the command sees pure Wayland.
# usage: on-wayland.sh [--seat] COMMAND [ARGUMENT...]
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
backend=(--backend=headless-backend.so)
if [ "${1:-}" = --seat ]; then
  shift
  [ -n "${DISPLAY:-}" ] || { echo "on-wayland: --seat needs an X server (DISPLAY)" >&2; exit 2; }
  backend=(--backend=x11-backend.so --use-pixman --width=1024 --height=768)
fi
export XDG_RUNTIME_DIR=$state
weston "${backend[@]}" --socket=varnholm-wayland --idle-time=0 --no-config \
  >"$state/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$state/varnholm-wayland" ] && break; sleep 0.1; done
[ -S "$state/varnholm-wayland" ] || { echo "on-wayland: weston did not start" >&2; cat "$state/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY=varnholm-wayland XDG_SESSION_TYPE=wayland
[ "${backend[0]}" = --backend=x11-backend.so ] && unset DISPLAY
"$@"

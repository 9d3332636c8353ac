#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own, ended with the command.
# Alone it is weston's headless backend, and an X server the caller has
# (DISPLAY) stays offered beside it, as XWayland is on a desktop session.
# With --seat NAME the compositor (weston, or GNOME's mutter) runs in a
# window on that X server instead, which gives it a keyboard and a pointer as
# a user's session has, and the command sees pure Wayland.
# usage: on-wayland.sh [--seat weston|mutter] COMMAND [ARGUMENT...]
set -euo pipefail
state=$(mktemp -d)
chmod 700 "$state"
compositor_pid=
cleanup() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
socket=varnholm-wayland
compositor=(weston --backend=headless-backend.so --socket=$socket --idle-time=0 --no-config)
seat=
if [ "${1:-}" = --seat ]; then
  seat=$2
  shift 2
  [ -n "${DISPLAY:-}" ] || { echo "on-wayland: --seat needs an X server (DISPLAY)" >&2; exit 2; }
  case "$seat" in
    weston) compositor=(weston --backend=x11-backend.so --use-pixman --width=1024 --height=768
                        --socket=$socket --idle-time=0 --no-config) ;;
    mutter) compositor=(mutter --nested --wayland --no-x11 --wayland-display=$socket) ;;
    *) echo "on-wayland: no compositor called $seat" >&2; exit 2 ;;
  esac
fi
command -v "${compositor[0]}" >/dev/null || { echo "on-wayland: ${compositor[0]} is not installed" >&2; exit 2; }
export XDG_RUNTIME_DIR=$state
"${compositor[@]}" >"$state/compositor.log" 2>&1 &
compositor_pid=$!
for _ in $(seq 100); do [ -S "$state/$socket" ] && break; sleep 0.1; done
[ -S "$state/$socket" ] || { echo "on-wayland: ${compositor[0]} did not start" >&2; cat "$state/compositor.log" >&2; exit 1; }
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
[ -n "$seat" ] && unset DISPLAY
"$@"

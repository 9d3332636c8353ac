#!/usr/bin/env bash
# Runs a command on a desktop of its own: a new virtual X server (Xvfb) at
# 96 dots per inch with a real window manager (openbox), both ended when the
# command ends. usage: on-x-desktop.sh COMMAND [ARGUMENT...]
set -euo pipefail
state=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
[ -s "$state/display" ] || { echo "on-x-desktop: Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$state/display")"

# The server may say its number a moment before it takes connections.
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done

# A window manager announces itself on the root window once it runs; one
# that could not start (a busy machine) is given another chance.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
  HOME=$state openbox --sm-disable 2>>"$state/openbox.log" &
  openbox_pid=$!
  for _ in $(seq 100); do
    wm_running && break
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_running && { pids+=("$openbox_pid"); break; }
  kill "$openbox_pid" 2>/dev/null || true
done
wm_running || { echo "on-x-desktop: openbox did not start" >&2; cat "$state/openbox.log" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
"$@"

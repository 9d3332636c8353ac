#!/usr/bin/env bash
# Runs a command on a desktop of its own: a new virtual X server (Xvfb) at
# 96 dots per inch with a real window manager and a session bus of its own,
# all ended, with everything they started, when the command ends.
# usage: on-x-desktop.sh [--wm NAME] COMMAND [ARGUMENT...]
# NAME is one of openbox (the default), xfwm4, metacity, mutter, kwin_x11,
# icewm, fluxbox, fvwm.
set -euo pipefail
wm=openbox
if [ "${1:-}" = --wm ]; then
  wm=$2
  shift 2
fi
state=$(mktemp -d)
pids=()
# Every process below this one, the deepest first: the session bus starts
# services (the accessibility bus and its own bus daemon among them) that
# would outlive the desktop if only its first processes were ended.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}
cleanup() {
  local left
  left=$(descendants $$)
  [ -n "$left" ] && { kill $left 2>/dev/null || true; }
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

# How each window manager is started: alone, with no session manager, no
# compositor where it has one, and its settings in a home of its own.
case "$wm" in
  openbox) wm_command=(openbox --sm-disable) ;;
  xfwm4) wm_command=(xfwm4 --compositor=off --sm-client-disable) ;;
  metacity) wm_command=(metacity --sm-disable --no-composite) ;;
  mutter) wm_command=(mutter --x11 --sm-disable) ;;
  kwin_x11) wm_command=(kwin_x11 --no-kactivities) ;;
  icewm) wm_command=(icewm) ;;
  fluxbox) wm_command=(fluxbox) ;;
  fvwm)
    # Its built-in focus follows the pointer, which no test moves: focus on
    # click, new windows take the focus, dialogs get a title bar as in its
    # stock configuration, and Alt+F4 closes, as on the other desktops.
    printf 'Style * ClickToFocus, FPGrabFocus, FPGrabFocusTransient, DecorateTransient\nKey F4 A M Close\n' >"$state/fvwm.config"
    wm_command=(fvwm -f "$state/fvwm.config") ;;
  *) echo "on-x-desktop: no window manager called $wm" >&2; exit 2 ;;
esac
command -v "${wm_command[0]}" >/dev/null || { echo "on-x-desktop: $wm is not installed" >&2; exit 2; }

# The server picks a free display itself and writes its number to fd 3. It
# must not reset when a client (a probe, the window manager) disconnects.
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset 3>"$state/display" 2>"$state/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
[ -s "$state/display" ] || { echo "on-x-desktop: Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$state/display")"

# The server may say its number a moment before it takes connections.
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done

# One session bus for the window manager, the command and what they start
# on it, such as the accessibility bus; it is this script's child, so that
# everything it starts is ended with it.
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --nofork --print-address=3 3>"$state/bus" 2>>"$state/bus.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$state/bus" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$state/bus")
  export DBUS_SESSION_BUS_ADDRESS
fi

# A window manager announces itself on the root window once it runs; one
# that could not start (a busy machine) is given another chance.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
  HOME=$state XDG_CONFIG_HOME=$state/config XDG_RUNTIME_DIR=$state \
    "${wm_command[@]}" >>"$state/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 150); do
    wm_running && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_running && { pids+=("$wm_pid"); break; }
  kill "$wm_pid" 2>/dev/null || true
done
wm_running || { echo "on-x-desktop: $wm did not start" >&2; cat "$state/wm.log" >&2; exit 1; }
# Some take a moment after announcing themselves before they frame windows.
sleep 0.5

export QT_QPA_PLATFORM=xcb
"$@"

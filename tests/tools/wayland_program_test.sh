#!/usr/bin/env bash
# The real Varnholm on a Wayland session that offers X11 too: run it under
# on-x-desktop.sh, which gives the X server, and on-wayland.sh, which gives
# the compositor. Varnholm must come up on X11 by itself, and on Wayland when
# the user asks for it with QT_QPA_PLATFORM. usage: wayland_program_test.sh
# PATH-OF-Varnholm
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ -n "${DISPLAY:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ] || { echo "needs both DISPLAY and WAYLAND_DISPLAY" >&2; exit 2; }
unset QT_QPA_PLATFORM

# Left to itself, on a Wayland session: the window appears on the X server.
"$program" 2>/dev/null &
pid=$!
if window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name '^Varnholm$' | head -n1) &&
   [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" key alt+F4
else
  fail "left to itself on a Wayland session with X11, the window did not come up on X11"
fi
timeout 10 tail --pid="$pid" -f /dev/null || { kill "$pid"; wait "$pid" 2>/dev/null || true; }

# The user's choice stands: asked for Wayland, it stays off the X server.
QT_QPA_PLATFORM=wayland "$program" 2>/dev/null &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || fail "asked for Wayland, the program did not run"
if xdotool search --onlyvisible --pid "$pid" --name '^Varnholm$' >/dev/null 2>&1; then
  fail "asked for Wayland with QT_QPA_PLATFORM, the window came up on X11"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

[ "$failures" -eq 0 ] && echo "on X11 where a Wayland session offers it, on Wayland when asked"
exit "$failures"

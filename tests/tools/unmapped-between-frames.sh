#!/usr/bin/env bash
# Runs a Qt program on Wayland with its protocol traced, and fails if it
# destroyed a surface while a frame of it was still unanswered by the
# compositor. Qt 6.4 aborts the program when that answer arrives just as the
# window goes, which happens seldom enough that a test waiting for the abort
# would pass nearly always: the trace shows the window every time. A frame
# left unanswered for longer than a compositor takes for a surface it shows
# (weston never answers one of a minimized window) is not waited for.
# usage: unmapped-between-frames.sh COMMAND [ARGUMENT...]
set -uo pipefail
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
WAYLAND_DEBUG=client "$@" 2>"$trace"
status=$?
# What the program said itself, without the trace.
grep -v -E '^\[ *[0-9]+\.[0-9]+\] ' "$trace" >&2
[ "$status" -eq 0 ] || exit "$status"
awk '
  function id(text, interface) { sub(".*" interface "@", "", text); sub("[^0-9].*", "", text); return text }
  function ms(text) { sub(/^\[ */, "", text); sub(/\].*/, "", text); return text + 0 }
  / -> wl_surface@[0-9]+\.frame\(new id wl_callback@[0-9]+\)/ {
    callback = id($0, "wl_callback")
    out[callback] = id($0, "wl_surface")
    asked[callback] = ms($0)
    next
  }
  / wl_callback@[0-9]+\.done\(/ { delete out[id($0, "wl_callback")]; next }
  / -> wl_surface@[0-9]+\.destroy\(\)/ {
    surface = id($0, "wl_surface")
    for (callback in out) if (out[callback] == surface && ms($0) - asked[callback] < 250) {
      printf "surface %s destroyed with its frame (callback %s) unanswered: %s\n", surface, callback, $0
      unanswered++
      delete out[callback]
    }
  }
  END { exit unanswered > 0 }
' "$trace"

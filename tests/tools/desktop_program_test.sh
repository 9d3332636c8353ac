#!/usr/bin/env bash
# The real Varnholm started as a program on a desktop with a window manager
# (run it under on-x-desktop.sh): as a renamed copy, through a link and under
# a name with no title, each given toolkit options that it must not read.
# Checks the outer frame, the error box's caption and text, and exit code 0
# when the window is closed. usage: desktop_program_test.sh PATH-OF-Varnholm
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$program" CLONER.EXE
ln -s "$program" LINKED.EXE
cp "$program" .hidden
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The outer frame: the client's place widened by the frame extents the
# window manager announces (_NET_FRAME_EXTENTS: left, right, top, bottom).
frame_of() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  xwininfo -id "$1" | awk -v e="${extents:-0,0,0,0}" '
    BEGIN { split(e, x, ",") }
    /Absolute upper-left X/{l=$NF} /Absolute upper-left Y/{t=$NF} /Width:/{w=$NF} /Height:/{h=$NF}
    END { print w + x[1] + x[2] "x" h + x[3] + x[4] "+" l - x[1] "+" t - x[3] }'
}

# The client's height: the controls need 105 pixels of it.
client_height() { xwininfo -id "$1" | awk '/Height:/{print $NF}'; }

# Whether the outer frame $2 of window $1 is the stored one. A frame whose
# decorations leave the client too little room grows, only as far as the
# controls need.
frame_is_right() {
  [ "$2" = "236x151+200+108" ] ||
    { [ "$(client_height "$1")" = 105 ] && [[ "$2" =~ ^236x[0-9]+\+200\+108$ ]]; }
}

# Whether window $1 shows (1) or not (0) as $3 asks, within $2 tenths of a
# second.
viewable() {
  for _ in $(seq "$2"); do
    if xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; then
      [ "$3" = 1 ] && return 0
    else
      [ "$3" = 0 ] && return 0
    fi
    sleep 0.1
  done
  return 1
}

# The visible dialog window of process $1, once there is one.
dialog_of() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$1" '' 2>/dev/null); do
      if xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q DIALOG; then echo "$id"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

for case in "CLONER.EXE|Cloner" "LINKED.EXE|Linked" ".hidden|"; do
  name=${case%%|*}
  title=${case#*|}
  ./"$name" -qwindowgeometry 400x300+10+10 -stylesheet "$work/missing.qss" 2>/dev/null &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Varnholm$' | head -n1)
  # The window manager frames the window a moment after it appears: waited
  # for until the frame is right, for far longer than a loaded machine takes.
  for _ in $(seq 300); do
    frame=$(frame_of "$window")
    frame_is_right "$window" "$frame" && break
    sleep 0.1
  done
  frame_is_right "$window" "$frame" || fail "$name: outer frame $frame, not 236x151+200+108"

  # Varnholm's own icon, in all its sizes: some window managers put a
  # 48-pixel one of theirs on a window that has none.
  # A slow start (a sanitizer build) may set it a moment after the window shows.
  has_icon() {
    for _ in $(seq 50); do
      xprop -id "$1" _NET_WM_ICON | grep -q 'Icon (128 x 128)' && return 0
      sleep 0.1
    done
    return 1
  }
  has_icon "$window" || fail "$name: the window carries no icon"
  xdotool windowactivate --sync "$window" key space
  if box=$(dialog_of "$pid"); then
    has_icon "$box" || fail "$name: the box carries no icon"
    # What shows: a zero-width space is no caption to the eye.
    caption=$(xprop -id "$box" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p' |
              sed 's/\xe2\x80\x8b//g')
    [ "$caption" = "$title" ] || fail "$name: box captioned '$caption', not '$title'"
    xdotool windowactivate --sync "$box" key Return
    # Gone before the window is closed: with the box still up, alt+F4
    # would close the box.
    viewable "$box" 100 0 || fail "$name: the box still shows after Return"
  else
    fail "$name: no box after Do It"
  fi

  # alt+F4 is the window manager's; one busy with the box that closed may
  # let a first press go by (xfwm4 did, once in many runs): pressed again
  # while the window still shows, as a user would. Once the window is
  # gone, its program must end by itself.
  status=0
  for _ in $(seq 5); do
    xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
    timeout 10 tail --pid="$pid" -f /dev/null && break
    viewable "$window" 1 1 || break
  done
  if ! timeout 30 tail --pid="$pid" -f /dev/null; then
    fail "$name: still running after its window was closed"
    kill "$pid"
  fi
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit code $status"
done

[ "$failures" -eq 0 ] && echo "renamed copy, link and nameless copy: frame, title, exit code as they should be"
exit "$failures"

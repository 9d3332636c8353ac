#!/usr/bin/env bash
# The installed desktop entry, started as each common launcher starts it,
# on a desktop of its own (on-x-desktop.sh): GNOME's gio, GTK's gtk-launch,
# xdg-open in its generic mode (no desktop named), dex, and KDE's kioclient5. With a template,
# Varnholm must start in that template's folder; from the menu (no file), in
# the home folder; with both templates at once, as one window.
# usage: desktop_entry_launchers_test.sh FOLDER-WITH-TEMPLATES
set -uo pipefail
folder=$1
entry=/usr/share/applications/varnholm.desktop
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0

# Starts the command, waits for its Varnholm window, and gives the folder
# the window works in and how many windows came; then closes them all.
started_in() {
  HOME=$home XDG_CONFIG_HOME=$home/.config "$@" >/dev/null 2>&1 &
  local windows window pid
  windows=$(timeout 15 xdotool search --sync --onlyvisible --name '^Varnholm$')
  sleep 1  # a second window, if the launcher starts one, is up by now
  windows=$(xdotool search --onlyvisible --name '^Varnholm$')
  window=$(head -n1 <<<"$windows")
  [ -n "$window" ] || { echo "no window"; return; }
  pid=$(xdotool getwindowpid "$window")
  echo "$(readlink "/proc/$pid/cwd") $(wc -l <<<"$windows")"
  for window in $windows; do
    pid=$(xdotool getwindowpid "$window")
    kill "$pid" 2>/dev/null
    timeout 10 tail --pid="$pid" -f /dev/null
  done
}

expect() {  # WHAT WANTED COMMAND...
  local what=$1 wanted=$2 got
  shift 2
  got=$(started_in "$@")
  if [ "$got" = "$wanted" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: started in '$got', not '$wanted'"
    failures=$((failures + 1))
  fi
}

# xdg-open's generic mode opens a file with its type's default, as listed
# in the user's mimeapps.list: Varnholm there for the workspace template.
mkdir -p "$home/.config"
printf '[Default Applications]\napplication/x-varnholm-workspace=varnholm.desktop\n' >"$home/.config/mimeapps.list"

expect "gio launch with a template" "$folder 1" gio launch "$entry" "$folder/ProgA.eww"
expect "gtk-launch with a template" "$folder 1" gtk-launch varnholm "$folder/ProgA.eww"
expect "xdg-open (generic) on a template" "$folder 1" env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
  xdg-open "$folder/ProgA.eww"
expect "gio launch from the menu" "$home 1" gio launch "$entry"
expect "gtk-launch from the menu" "$home 1" gtk-launch varnholm
expect "dex from the menu" "$home 1" dex "$entry"
expect "KDE's kioclient5 on a template" "$folder 1" env XDG_CURRENT_DESKTOP=KDE kioclient5 exec "$folder/ProgA.eww"
expect "KDE's kioclient5 from the menu" "$home 1" env XDG_CURRENT_DESKTOP=KDE kioclient5 exec "$entry"
expect "both templates at once" "$folder 1" gio launch "$entry" "$folder/ProgA.eww" "$folder/ProgA.ewp"
exit "$failures"

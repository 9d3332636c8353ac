#!/usr/bin/env bash
# What bash offers for varnholm-cli, word by word, from the completion the
# package installs: options, and only folders after -C.
# usage: bash_completion_test.sh COMPLETION-FILE
set -uo pipefail
export LC_ALL=C
completion=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && mkdir -p dirA/deeper dirB && touch dirfile ProgA.eww
# shellcheck source=/dev/null
source "$completion"
failures=0
# expect "WORDS..." "OFFERED..." : the last word is the one being completed.
expect() {
  local -a words
  read -r -a words <<<"$1"
  [[ $1 == *' ' ]] && words+=("")
  COMP_WORDS=(varnholm-cli "${words[@]}")
  COMP_CWORD=${#words[@]}
  COMPREPLY=()
  _varnholm_cli
  local got=
  [ ${#COMPREPLY[@]} -eq 0 ] || got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "$got" != "$2" ]; then
    echo "FAIL: varnholm-cli $1| offered '$got', expected '$2'"
    failures=$((failures + 1))
  fi
}
expect "--d" "--directory= --dry-run "
expect "--no" "--no-clobber "
expect "--h" "--help "
expect "-" "-- --directory= --dry-run --help --no-clobber --version -C "
expect "-C di" "dirA dirB "
expect "-C " "dirA dirB "
expect "--directory dirA/" "dirA/deeper "
expect "--directory=di" "--directory=dirA --directory=dirB "
expect "Motor --dr" "--dry-run "
# The project name is the user's to type, and after -- nothing is an option.
expect "Pro" ""
expect "-- --d" ""
[ "$failures" -eq 0 ] && echo "bash completion: every case as expected"
exit "$failures"

# shellcheck shell=bash
# Sourced by the benchmarks: the folders they make their templates and runs
# in are scratch, taken away when the benchmark ends, however it ends; on the
# way out it says how long it took and the most disk those folders held.
# scratch_plan MEGABYTES DIR...: DIRs are scratch; refuses to start when the
#   file system under the first has not MEGABYTES free, and says so first.
# scratch_note: measures what the scratch folders hold now (call it where
#   they are fullest; the way out measures too).
scratch_started=$SECONDS
scratch_dirs=()
scratch_peak_kb=0

scratch_plan() {
  local wanted_mb=$1 free_mb
  shift
  scratch_dirs+=("$@")
  mkdir -p "$1"
  free_mb=$(($(df -Pk "$1" | awk 'NR == 2 {print $4}') / 1024))
  printf '%s: needs about %d MB of disk in %s while it runs (%d MB free), none afterwards\n' \
    "$(basename "$0")" "$wanted_mb" "$1" "$free_mb" >&2
  if [ "$free_mb" -lt "$wanted_mb" ]; then
    echo "$(basename "$0"): not enough free disk; give fewer or smaller sizes" >&2
    exit 1
  fi
  trap scratch_end EXIT
}

scratch_note() {
  local kb
  kb=$(du -sk "${scratch_dirs[@]}" 2>/dev/null | awk '{sum += $1} END {print sum + 0}')
  if [ "$kb" -gt "$scratch_peak_kb" ]; then scratch_peak_kb=$kb; fi
}

scratch_end() {
  local status=$?
  scratch_note
  rm -rf "${scratch_dirs[@]}"
  printf '%s: %d s, at most %d MB of disk, taken away again\n' \
    "$(basename "$0")" $((SECONDS - scratch_started)) $((scratch_peak_kb / 1024)) >&2
  exit "$status"
}

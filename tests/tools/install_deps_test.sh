#!/usr/bin/env bash
# tools/install-deps against a stand-in apt-get that reports a held lock a
# few times: it must wait and then install, and give up with a clear message
# once the lock is held longer than it may wait.
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >> "$WORK/calls"
count=$(wc -l < "$WORK/calls")
if [ "$count" -le "$LOCKED_CALLS" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
exit 0
STUB
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"  # every package is missing
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH" WORK="$work" VARNHOLM_APT_RETRY_SECONDS=0

# Held for two tries: the third goes through, then the install.
export LOCKED_CALLS=2 VARNHOLM_APT_WAIT_SECONDS=60
"$script" some-package 2> "$work/err"
grep -q 'waiting' "$work/err"
[ "$(grep -c '^-o .* update' "$work/calls")" -eq 3 ] || { cat "$work/calls"; exit 1; }
grep -q '^-o .* install -y -q some-package$' "$work/calls"

# Held for good: it gives up within the bound, and says why.
rm "$work/calls"
export LOCKED_CALLS=1000000 VARNHOLM_APT_WAIT_SECONDS=1 VARNHOLM_APT_RETRY_SECONDS=0.2
if "$script" some-package 2> "$work/err"; then echo "reported success" >&2; exit 1; fi
grep -q "held the package manager's lock for 1 s" "$work/err"
! grep -q install "$work/calls"

# Any other failure is not waited for.
rm "$work/calls"
printf '#!/bin/sh\necho "$*" >> "$WORK/calls"\necho "E: Unable to locate package nope" >&2\nexit 100\n' > "$work/bin/apt-get"
if "$script" nope 2> "$work/err"; then exit 1; fi
[ "$(wc -l < "$work/calls")" -eq 1 ]
echo "install-deps waits for the lock, gives up in time, and fails at once otherwise"

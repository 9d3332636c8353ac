#!/usr/bin/env bash
# Wine's loader must map its shared user data at 0x7ffe0000. Debian's loader
# is linked at a fixed address and the kernel starts its heap at a random page
# above it; where the heap covers that page the loader dies before the
# program starts (STATUS_CONFLICTING_ADDRESSES), about one start in 8,000.
# Wine's preloader reserves that page before anything else can take it.
#
# This puts the heap there on purpose, without waiting for chance: a library
# preloaded into the loader moves its program break over pages around
# 0x7ffe0000 before the loader maps anything, and every start must still run
# PROGRAM. The same starts without the preloader (WINELOADERNOEXEC) must
# fail, or the check no longer reaches the page and says so.
#
# usage: wine_heap_placement.sh [--bits 32|64] WINE-LOADER PROGRAM.EXE [ARG...]
# (with WINEPREFIX set as for the tests, and any WINEDEBUG; under
# tools/i386-under-qemu for 32 bits where the kernel runs none itself)
set -euo pipefail
bits=64
if [ "$1" = --bits ]; then bits=$2; shift 2; fi
loader=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Freestanding, so that it builds for either architecture without a C
# library of that architecture: the break is moved by the system call itself.
cat >"$work/move_break.c" <<'EOF'
static void MoveBreak(void) __attribute__((constructor, used));
static void MoveBreak(void)
{
    unsigned long target = TARGET;
    long result;
#if defined(__x86_64__)
    __asm__ volatile("syscall" : "=a"(result) : "a"(12L), "D"(target) : "rcx", "r11", "memory");
#else
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(45L), "b"(target) : "memory");
#endif
    (void)result;
}
EOF

# The break's end just past the page, at its end, and far beyond it.
targets=(0x7ffe1000 0x7fff0000 0x80100000)
failed=0
for target in "${targets[@]}"; do
  library="$work/move_break_$target.so"
  cc -m"$bits" -shared -fPIC -nostdlib -ffreestanding -O2 -DTARGET="$target" -o "$library" "$work/move_break.c"
  for preloader in with without; do
    noexec=()
    [ "$preloader" = without ] && noexec=(WINELOADERNOEXEC=1)
    # No address randomisation: the heap starts right after the loader, below
    # the page, so that the break can be moved over it.
    code=0
    # Wine's own errors, whatever the caller's WINEDEBUG leaves out (the last
    # word counts): a loader that fails says so.
    output=$(env "${noexec[@]}" WINEDEBUG="${WINEDEBUG:+$WINEDEBUG,}err+all" LD_PRELOAD="$library" \
      setarch -R "$loader" "$@" 2>&1 </dev/null) || code=$?
    if [ "$preloader" = with ] && [ "$code" -ne 0 ]; then
      echo "FAILED: break moved to $target: the loader did not run the program (exit $code): $output"
      failed=1
    elif [ "$preloader" = without ] && { [ "$code" -eq 0 ] || [[ "$output" != *"shared user data"* ]]; }; then
      echo "FAILED: break moved to $target without the preloader: exit $code, and Wine said" \
           "'$output', not that it could not map its shared user data: the check no longer puts the heap" \
           "over that page, or WINEDEBUG hides the loader's errors"
      failed=1
    else
      echo "ok: break moved to $target, $preloader the preloader: exit $code"
    fi
  done
done
exit "$failed"

#!/usr/bin/env bash
# The tiny program tools/can-run-i386 runs must be one a kernel can load:
# a 32-bit i386 executable whose one program header loads the whole file and
# whose entry point is the exit(42) code. A malformed one fails on every
# machine, so the 32-bit tests would never run even where they can.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/program
"$1" --write "$program"
fail() { echo "can-run-i386: $*" >&2; readelf -h -l "$program" >&2 || true; exit 1; }

size=$(stat -c %s "$program")
header=$(readelf -h "$program")
grep -q 'Class: *ELF32' <<<"$header" || fail "not a 32-bit ELF"
grep -q 'Machine: *Intel 80386' <<<"$header" || fail "not an i386 program"
grep -q 'Type: *EXEC' <<<"$header" || fail "not an executable"
entry=$(awk '/Entry point address/ {print $4}' <<<"$header")

# Type Offset VirtAddr PhysAddr FileSiz MemSiz Flg Align: one LOAD and nothing else.
segments=$(readelf -l -W "$program" | awk '$1 ~ /^[A-Z_]+$/ && $2 ~ /^0x/')
[ "$(wc -l <<<"$segments")" -eq 1 ] || fail "expected one program header"
read -r type offset vaddr _ filesz _ <<<"$segments"
[ "$type" = LOAD ] || fail "its program header is $type, not LOAD"
[ $((offset)) -eq 0 ] && [ $((filesz)) -eq "$size" ] || fail "the segment does not load the whole file"
[[ "$segments" =~ \ E\ +0x ]] || fail "the segment is not executable"

at=$((entry - vaddr))
code=$(od -A n -t x1 -j "$at" -N 12 "$program" | tr -d ' \n')
[ "$code" = b801000000bb2a000000cd80 ] || fail "the entry point holds $code, not exit(42)"

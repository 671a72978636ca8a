#!/usr/bin/env bash
# Says whether this machine runs 32-bit x86 Linux programs, which 32-bit
# Wine (wine32:i386) is made of: some kernels are built without that, and
# there an installed wine32 breaks the 64-bit Wine too (the `wine` command
# then starts the 32-bit loader). Runs a tiny 32-bit program that exits
# with 42; exit status 0 when it ran, else 1 with the reason on stdout.
set -uo pipefail
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
# ELF header, one loadable segment, then: mov eax, 1; mov ebx, 42; int 0x80.
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000' >"$probe"
printf '\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000' >>"$probe"
printf '\064\000\040\000\001\000\000\000\000\000\000\000' >>"$probe"
printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000' >>"$probe"
printf '\005\000\000\000\000\020\000\000' >>"$probe"
printf '\270\001\000\000\000\273\052\000\000\000\315\200' >>"$probe"
chmod +x "$probe"
out=$("$probe" 2>&1)
status=$?
if ((status == 42)); then exit 0; fi
# The shell's message ends with the system's reason ("Exec format error").
echo "this kernel ($(uname -r)) does not run 32-bit x86 programs: ${out##*: } (status $status)"
exit 1

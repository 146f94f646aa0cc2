#!/usr/bin/env bash
# A Windows program of this project must run from a bare copy of its .exe: it
# may import only DLLs that every Windows has, never the compiler's runtime
# (libstdc++, libgcc, winpthreads).
# Usage: windows_system_dlls_only.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
system='^(kernel32|msvcrt|ucrtbase|user32|advapi32|shell32|ole32|ws2_32|api-ms-win-.*)\.dll$'
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || { echo "$program: no imports found"; status=1; continue; }
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
      echo "$program imports $dll, which Windows does not have"
      status=1
    fi
  done <<<"$dlls"
  echo "$program imports:" $dlls
done
exit $status

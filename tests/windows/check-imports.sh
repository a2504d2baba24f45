#!/usr/bin/env bash
# Checks that a Windows program imports only DLLs that every Windows
# installation has: a statically linked program runs from a copied file.
# Usage: check-imports.sh <objdump> <program>
set -euo pipefail
objdump=$1
program=$2
system_dlls=" ADVAPI32 COMCTL32 COMDLG32 GDI32 IMM32 KERNEL32 MPR MSIMG32 MSVCRT OLE32 OLEAUT32
  SHELL32 SHLWAPI USER32 UXTHEME VERSION WINMM WINDOWSCODECS WS2_32 "
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$imports" ]; then
  echo "$program: no import table found" >&2
  exit 1
fi
status=0
while read -r dll; do
  name=$(echo "${dll%.*}" | tr '[:lower:]' '[:upper:]')
  if [[ "$system_dlls" == *" $name "* ]]; then
    echo "system DLL: $dll"
  else
    echo "$program imports $dll, which Windows does not ship" >&2
    status=1
  fi
done <<< "$imports"
exit $status

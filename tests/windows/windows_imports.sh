#!/bin/sh
# Checks that a Windows program loads no DLL but the system's own, so it runs
# with nothing beside it: the C++ runtime, libgcc and winpthread are inside.
#   windows_imports.sh OBJDUMP PROGRAM.exe
set -eu
objdump=$1 program=$2
dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no imports found in $program"; exit 1; }
status=0
for dll in $dlls; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | user32.dll | advapi32.dll | shell32.dll | \
      ntdll.dll | api-ms-win-*) echo "system: $dll" ;;
    *) echo "NOT A SYSTEM DLL: $dll"; status=1 ;;
  esac
done
exit $status

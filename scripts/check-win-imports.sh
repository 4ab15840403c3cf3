#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL that Windows itself does not
# ship, e.g. libstdc++-6.dll or zlib1.dll: those would have to travel with it.
#   check-win-imports.sh EXE...
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 EXE..." >&2
  exit 2
fi

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# DLLs of Windows itself (compared case-insensitively).
allowed_re='^(kernel32|user32|gdi32|shell32|advapi32|comctl32|comdlg32|ole32|oleaut32|uuid|shlwapi|shcore|uxtheme|dwmapi|imm32|winmm|version|ws2_32|mswsock|iphlpapi|crypt32|bcrypt|ncrypt|secur32|rpcrt4|setupapi|userenv|dbghelp|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

status=0
for exe in "$@"; do
  if ! dump=$("$objdump" -p "$exe"); then
    echo "$exe: cannot read its import table" >&2
    status=1
    continue
  fi
  mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
  if [ ${#dlls[@]} -eq 0 ]; then
    echo "$exe: no imports found; is it a Windows executable?" >&2
    status=1
    continue
  fi
  for dll in "${dlls[@]}"; do
    if ! grep -Eqi "$allowed_re" <<<"$dll"; then
      echo "$exe: imports $dll, which is not part of Windows" >&2
      status=1
    fi
  done
  echo "$exe: ${dlls[*]}"
done
exit $status

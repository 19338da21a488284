#!/usr/bin/env bash
# The Wine loader follows each program's bitness (scripts/wine-lib.sh): the
# build's own programs and DLL, a program of the other bitness, and files
# that are no Windows programs.
#
#   wine_loader_check.sh BUILD_DIR
set -u
. "$(dirname "$0")/../../scripts/wine-lib.sh"
build=$1
fail=0
check() {  # FILE EXPECTED_BITS (or "none")
  local bits
  bits=$(nuv_pe_bits "$1") || bits=none
  if [ "$bits" != "$2" ]; then
    echo "FAILED: $1: bitness $bits, expected $2" >&2
    fail=1
  fi
}
loader_is() {  # FILE EXPECTED_LOADER_NAME
  local loader
  loader=$(nuv_wine_loader "$1") || loader=none
  if [ "$(basename "$loader")" != "$2" ]; then
    echo "FAILED: $1 runs through $loader, expected $2" >&2
    fail=1
  fi
}

bits=64
i686-w64-mingw32-objdump -f "$build/nuvmain.exe" 2>/dev/null | grep -q 'pei-i386' && bits=32
for f in nuvmain.exe nuvsetup.dll nuvdrive.exe rasapi32.dll; do check "$build/$f" "$bits"; done
[ "$bits" = 32 ] && want=wine || want=wine64
loader_is "$build/nuvmain.exe" "$want"

# Files that are no Windows programs: none of them has a bitness; they go
# to the 64-bit loader.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty.exe"
printf 'MZ' >"$work/short.exe"
head -c 200 /dev/zero | sed 's/^/MZ/' >"$work/nope.exe"
python3 - "$work/badpe.exe" <<'PY'
import struct, sys
# MZ header whose PE offset points past the end of the file.
open(sys.argv[1], 'wb').write(b'MZ' + b'\0' * 58 + struct.pack('<I', 4096))
PY
for f in empty short nope badpe; do check "$work/$f.exe" none; done
check /bin/sh none
loader_is /bin/sh wine64
exit $fail

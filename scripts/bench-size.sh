#!/usr/bin/env bash
# Size report of the 32-bit release (a benchmark, not a test: it prints
# figures beside their goals and judges nothing).
#
#   scripts/bench-size.sh [BUILD_DIR]     default build/win32 (or NUV_WIN32_BUILD_DIR)
#
#   code       .text + .rdata + .eh_frame of the stripped nuvmain.exe
#   module     the stripped nuvsetup.dll
#   ZIP        the release ZIP (target package)
#   runtime    what the C and C++ runtimes bring into nuvmain.exe, from its
#              link map (maps/nuvmain.map): archive members and their code
#
# KB are 1024 bytes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-${NUV_WIN32_BUILD_DIR:-$ROOT/build/win32}}")

[ -f "$BUILD/CMakeCache.txt" ] || (cd "$ROOT" && cmake --preset win32 -B "$BUILD" >/dev/null)
cmake --build "$BUILD" -j2 --target package >/dev/null

python3 - "$BUILD" <<'PY'
import glob, os, re, subprocess, sys, tempfile

build = sys.argv[1]
KB = 1024

def sections(path):
    """Section sizes of the stripped file, and the stripped size."""
    with tempfile.TemporaryDirectory() as tmp:
        stripped = os.path.join(tmp, os.path.basename(path))
        subprocess.check_call(['i686-w64-mingw32-strip', '-o', stripped, path])
        out = subprocess.check_output(['i686-w64-mingw32-objdump', '-h', stripped], text=True)
        size = os.path.getsize(stripped)
    secs = {}
    for line in out.splitlines():
        p = line.split()
        if len(p) > 3 and p[0].isdigit():
            secs[p[1]] = int(p[2], 16)
    return size, secs

def row(name, value, goal):
    verdict = 'within' if value <= goal else 'over'
    print(f'  {name:<58} {value:>9,} B {value / KB:8.1f} KB   goal <= {goal // KB} KB ({verdict})')

exe_size, exe = sections(os.path.join(build, 'nuvmain.exe'))
dll_size, _ = sections(os.path.join(build, 'nuvsetup.dll'))
code = sum(exe.get(s, 0) for s in ('.text', '.rdata', '.eh_frame'))
zips = sorted(glob.glob(os.path.join(build, 'NUV-*-win32.zip')), key=os.path.getmtime)
zip_size = os.path.getsize(zips[-1]) if zips else 0

print('size of the 32-bit release')
row('code of nuvmain.exe (.text + .rdata + .eh_frame)', code, 200 * KB)
row('nuvsetup.dll (stripped)', dll_size, 64 * KB)
row('release ZIP ' + (os.path.basename(zips[-1]) if zips else '(none)'), zip_size, 350 * KB)
print(f'  nuvmain.exe stripped: {exe_size:,} B; ' +
      ', '.join(f'{k} {v:,}' for k, v in exe.items()))

# What the runtimes bring in: archive members named in the link map, with
# the code (.text) each contributes.
mapfile = os.path.join(build, 'maps', 'nuvmain.map')
if not os.path.exists(mapfile):
    print('  no link map (maps/nuvmain.map): the build is not the release build')
    sys.exit(0)
per_lib = {}
lines = open(mapfile, errors='replace').read().splitlines()
pending = None
for line in lines:
    m = re.match(r'^ \.text\S*\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)$', line)
    if not m and pending:
        m = re.match(r'^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)$', line)
    pending = re.match(r'^ \.text\S*$', line) is not None
    if not m:
        continue
    src = m.group(2)
    lm = re.search(r'([^/]+\.a)\(', src)
    lib = lm.group(1) if lm else 'objects'
    if lib.startswith('libnuv'):
        lib = 'the program (libnuv*)'
    per_lib[lib] = per_lib.get(lib, 0) + int(m.group(1), 16)
print('  code by origin (.text, from the link map):')
for lib, size in sorted(per_lib.items(), key=lambda kv: -kv[1])[:8]:
    print(f'    {lib:<40} {size:>8,} B')
members = sorted(set(re.findall(r'(lib(?:stdc\+\+|supc\+\+|gcc_eh|pthread)\.a\([^)]+\))', open(mapfile, errors='replace').read())))
print('  C++ runtime members linked: ' + (', '.join(members) if members else 'none (no exception support, no streams, no locale)'))
PY

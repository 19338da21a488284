#!/usr/bin/env python3
"""Builds the setup program from the release ZIP: every entry of the ZIP,
in its order, goes into the setup, so that the ZIP and the setup always
ship the same files (the stripped programs and the texts beside them).

  build-setup.py --makensis makensis --zip NUV-x.y.z-win32.zip \
      --script installer/nuv.nsi --version x.y.z --target x86-unicode \
      --icon nuv.ico --wizard wizard.bmp --out NUV-x.y.z-setup.exe

The ZIP is unpacked into a staging folder beside the output, with one
fixed time on every file, and installer/files.nsh is written there: the
macros NUV_INSTALL_FILES and NUV_REMOVE_FILES over the unpacked names.
nuvsetup.dll must be among them (the setup calls it for its account page).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

# The same fixed time as the ZIP's entries (1980-01-01 00:00 UTC).
FIXED_MTIME = 315532800
SAFE_NAME = re.compile(r'^[A-Za-z0-9][A-Za-z0-9._-]*$')


def vi_version(version):
    parts = version.split('.')
    if not 1 <= len(parts) <= 4 or not all(p.isdigit() for p in parts):
        raise ValueError(f'version {version!r} is not one to four numbers')
    return '.'.join(parts + ['0'] * (4 - len(parts)))


def files_nsh(names):
    lines = ['; Written by installer/build-setup.py from the release ZIP.',
             '!macro NUV_INSTALL_FILES']
    lines += [f'  File "${{STAGE}}\\{n}"' for n in names]
    lines += ['!macroend', '!macro NUV_REMOVE_FILES']
    lines += [f'  Delete "$INSTDIR\\{n}"' for n in names]
    lines += ['!macroend', '']
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--makensis', required=True)
    ap.add_argument('--zip', required=True)
    ap.add_argument('--script', required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('--target', required=True, choices=['x86-unicode', 'amd64-unicode'])
    ap.add_argument('--icon', required=True)
    ap.add_argument('--wizard', required=True)
    ap.add_argument('--out', required=True)
    args = ap.parse_args()

    try:
        vi = vi_version(args.version)
    except ValueError as e:
        print(f'build-setup: {e}', file=sys.stderr)
        return 1

    out = os.path.abspath(args.out)
    with tempfile.TemporaryDirectory(dir=os.path.dirname(out), prefix='.setup-') as stage:
        try:
            with zipfile.ZipFile(args.zip) as z:
                names = z.namelist()
                for name in names:
                    if not SAFE_NAME.match(name):
                        print(f'build-setup: {args.zip}: entry {name!r} is not a plain file name',
                              file=sys.stderr)
                        return 1
                    path = os.path.join(stage, name)
                    with open(path, 'wb') as f:
                        f.write(z.read(name))
                    os.utime(path, (FIXED_MTIME, FIXED_MTIME))
        except (OSError, zipfile.BadZipFile) as e:
            print(f'build-setup: {args.zip}: {e}', file=sys.stderr)
            return 1
        if 'nuvsetup.dll' not in names or 'nuvmain.exe' not in names:
            print(f'build-setup: {args.zip} lacks nuvmain.exe or nuvsetup.dll', file=sys.stderr)
            return 1
        with open(os.path.join(stage, 'files.nsh'), 'w', encoding='ascii') as f:
            f.write(files_nsh(names))

        partial = os.path.join(stage, os.path.basename(out))
        cmd = [args.makensis, '-V2', '-WX', '-INPUTCHARSET', 'UTF8',
               f'-DVERSION={args.version}', f'-DVIVERSION={vi}', f'-DTARGET={args.target}',
               f'-DSTAGE={stage}', f'-DOUTFILE={partial}',
               f'-DICON={os.path.abspath(args.icon)}', f'-DWIZARD={os.path.abspath(args.wizard)}',
               os.path.abspath(args.script)]
        # makensis reads SOURCE_DATE_EPOCH for the times it would write.
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(FIXED_MTIME))
        if subprocess.run(cmd, env=env).returncode != 0:
            print('build-setup: makensis failed', file=sys.stderr)
            return 1
        os.replace(partial, out)
    print(f'build-setup: {out} ({os.path.getsize(out)} bytes)')
    return 0


if __name__ == '__main__':
    sys.exit(main())

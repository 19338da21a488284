#!/usr/bin/env python3
"""Makes the subscribers' help page as it ships: one file, its pictures
(<img src="screens/NAME.png">, found beside the page) carried inside it as
data: addresses, so that the page needs nothing else beside nuvmain.exe.

  help_page.py docs/nuvhelp.html OUT.html
"""
import base64
import os
import re
import sys

MAX_PICTURES = 4           # a few small pictures
MAX_PICTURE_BYTES = 16384  # each


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, out = sys.argv[1], sys.argv[2]
    folder = os.path.dirname(os.path.abspath(source))
    try:
        with open(source, encoding='ascii') as f:
            page = f.read()
    except (OSError, UnicodeDecodeError) as e:
        print(f'help_page: {source}: {e}', file=sys.stderr)
        return 1

    problems = []
    count = 0

    def inline(match):
        nonlocal count
        name = match.group(1)
        path = os.path.join(folder, name)
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError as e:
            problems.append(f'{name}: {e}')
            return match.group(0)
        if len(data) > MAX_PICTURE_BYTES:
            problems.append(f'{name}: {len(data)} bytes, more than {MAX_PICTURE_BYTES}')
        count += 1
        return 'src="data:image/png;base64,' + base64.b64encode(data).decode('ascii') + '"'

    page = re.sub(r'src="(screens/[A-Za-z0-9_.-]+\.png)"', inline, page)
    if count > MAX_PICTURES:
        problems.append(f'{count} pictures, more than {MAX_PICTURES}')
    if re.search(r'<img(?![^>]*src="data:)', page):
        problems.append('a picture that is not a PNG of screens/')
    if problems:
        for p in problems:
            print(f'help_page: {p}', file=sys.stderr)
        return 1
    partial = out + '.part'
    with open(partial, 'w', encoding='ascii', newline='\r\n') as f:
        f.write(page)
    os.replace(partial, out)
    return 0


if __name__ == '__main__':
    sys.exit(main())

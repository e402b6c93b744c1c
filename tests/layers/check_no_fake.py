#!/usr/bin/env python3
"""Fails when the program holds a symbol of the fake platform backend.

Usage: check_no_fake.py PROGRAM FAKE_LIBRARY
Every symbol the fake library defines for itself (code and data, not the weak copies of inline
and template code that any object may carry), and anything named FakePlatform, must be absent
from the program.
"""
import subprocess
import sys


def symbols(path):
    out = subprocess.run(["nm", "--defined-only", path], check=True, capture_output=True, text=True)
    result = []
    for line in out.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            result.append((parts[1], parts[2]))
    return result


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, fake = argv[1], argv[2]
    own = {name for kind, name in symbols(fake) if kind in "TDBR"}
    if not own:
        print("check_no_fake: no symbols found in %s" % fake)
        return 2
    found = sorted({name for kind, name in symbols(program) if name in own or "FakePlatform" in name})
    for name in found[:20]:
        print("the program holds %s" % name)
    if found:
        print("%d symbol(s) of the fake backend in %s" % (len(found), program))
        return 1
    print("%s: none of the fake backend's %d symbols" % (program, len(own)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Fails when a source folder includes from a layer above it.

Layers, lowest first: platform < framework < skin < controls < tray < net, MFunit < Unit1, Unit2
< Tovalin. A folder includes from its own layer or lower ones, with these narrower rules:
  - net uses the platform's streams only (platform/Socket.h, platform/TlsStream.h, platform/Result.h);
    MFunit nothing;
  - the platform's backends (platform/qt, platform/fake) are seen by nobody above the platform,
    except the program entry (src/Tovalin), which creates the Qt backend; the fake is for tests;
    the interface (src/platform/*) includes neither backend, and neither backend the other;
  - Qt and xcb headers appear only in platform/qt and in the painting code, framework/graphics;
  - service/ is platform-free: it may use net and MFunit only.

Usage: check_includes.py ROOT       checks ROOT/src and ROOT/service
       check_includes.py --self-test
"""
import os
import re
import sys
import tempfile

RANK = {
    "platform": 0,
    "framework": 1,
    "skin": 2,
    "controls": 3,
    "tray": 4,
    "net": 5,
    "MFunit": 5,
    "Unit1": 6,
    "Unit2": 6,
    "Tovalin": 7,
}
# Folders with a fixed list instead of "own layer or lower".
ALLOWED = {
    "net": {"net", "platform/Socket.h", "platform/TlsStream.h", "platform/Result.h"},
    "MFunit": {"MFunit"},
    "service": {"service", "net", "MFunit"},
}
BACKENDS = ("platform/qt/", "platform/fake/")
NATIVE_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*(/|$)|Qt[A-Za-z]*/|xcb/|X11/)")
NATIVE_ALLOWED = ("src/platform/qt/", "src/framework/graphics/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


def folder_of(rel):
    """'src/skin/x.cpp' -> 'skin', 'service/main.cpp' -> 'service'."""
    parts = rel.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if parts[0] == "service":
        return "service"
    return None


def may_include(rel, src_folder, target):
    """None when allowed, else the reason."""
    target_folder = target.split("/")[0]
    if target_folder not in RANK:
        return None  # a relative include or a header outside our layers
    if target.startswith(BACKENDS):
        backend = target[: target.index("/", len("platform/")) + 1]
        if rel.startswith("src/" + backend):
            return None
        if src_folder == "Tovalin" and backend == "platform/qt/":
            return None
        return "includes the platform backend " + backend.rstrip("/")
    if src_folder in ALLOWED:
        allowed = ALLOWED[src_folder]
        if target_folder in allowed or target in allowed:
            return None
        return "may include only " + ", ".join(sorted(allowed))
    if RANK[target_folder] > RANK[src_folder]:
        return "includes from a layer above it (%s)" % target_folder
    return None


def check_file(root, rel):
    problems = []
    src_folder = folder_of(rel)
    if src_folder is None or (src_folder not in RANK and src_folder not in ALLOWED):
        return problems
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, target = m.groups()
            reason = None
            if bracket == "<" and NATIVE_HEADER.match(target):
                if not rel.startswith(NATIVE_ALLOWED):
                    reason = "includes a Qt or xcb header outside platform/qt and framework/graphics"
            else:
                reason = may_include(rel, src_folder, target)
            if reason:
                problems.append("%s:%d: %s: %s" % (rel, number, target, reason))
    return problems


def check_tree(root):
    problems = []
    for top in ("src", "service"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SOURCE_EXT):
                    rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                    problems += check_file(root, rel)
    return problems


SELF_TEST_CASES = [
    # (file, include line, expected to pass)
    ("src/framework/Form.h", '#include "skin/sSkinManager.h"', False),
    ("src/platform/Platform.cpp", '#include "framework/Form.h"', False),
    ("src/skin/sSkinManager.cpp", '  #  include <controls/sColorSelect.h>', False),
    ("src/controls/sColorSelect.cpp", '#include "Unit1/Unit1.h"', False),
    ("src/Unit1/Unit1.cpp", '#include "Tovalin/Main.h"', False),
    ("src/framework/Application.cpp", '#include "platform/fake/FakePlatform.h"', False),
    ("src/Unit1/Unit1.cpp", '#include "platform/qt/QtPlatform.h"', False),
    ("src/Tovalin/main.cpp", '#include "platform/fake/FakePlatform.h"', False),
    ("src/platform/Platform.cpp", '#include "platform/qt/QtPlatform.h"', False),
    ("src/platform/qt/QtPlatform.cpp", '#include "platform/fake/FakePlatform.h"', False),
    ("src/net/Http.cpp", '#include "platform/Platform.h"', False),
    ("src/net/Http.cpp", '#include "framework/Streams.h"', False),
    ("src/MFunit/MFunit.cpp", '#include "platform/Result.h"', False),
    ("service/main.cpp", '#include "platform/Socket.h"', False),
    ("src/skin/sSkinManager.cpp", "#include <QImage>", False),
    ("src/framework/Form.cpp", "#include <xcb/xcb.h>", False),
    ("src/skin/sSkinManager.cpp", '#include "framework/Form.h"', True),
    ("src/framework/Form.cpp", '#include "platform/Platform.h"', True),
    ("src/Unit2/Unit2.cpp", '#include "Unit1/Unit1.h"', True),
    ("src/Tovalin/main.cpp", '#include "platform/qt/QtPlatform.h"', True),
    ("src/platform/fake/FakePlatform.cpp", '#include "platform/Platform.h"', True),
    ("src/platform/qt/QtWindow.cpp", '#include "platform/qt/KeyMap.h"', True),
    ("src/net/Http.cpp", '#include "platform/Socket.h"', True),
    ("src/framework/graphics/TCanvas.cpp", "#include <QPainter>", True),
    ("src/platform/qt/QtPlatform.cpp", "#include <QtGui/qguiapplication_platform.h>", True),
    ("src/skin/sSkinManager.cpp", "#include <vector>", True),
    ("src/skin/sSkinManager.cpp", '// #include "Unit1/Unit1.h"', True),
    ("service/main.cpp", '#include "net/ServiceContract.h"', True),
]


def self_test():
    failures = 0
    for rel, line, should_pass in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                f.write("#pragma once\n" + line + "\n")
            passed = not check_tree(root)
        if passed != should_pass:
            failures += 1
            print("self-test: %s with %r: expected %s" % (rel, line, "pass" if should_pass else "failure"))
    print("self-test: %d of %d cases as expected" % (len(SELF_TEST_CASES) - failures, len(SELF_TEST_CASES)))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check_tree(argv[1])
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) against the layers" % len(problems))
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

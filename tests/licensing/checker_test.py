#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The notice check on small trees: each kind of foreign notice fails it, our own header and
the allowed files do not."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_notices.py")

SPDX = "SPDX-" "License-Identifier: "
COPY = "Copy" "right"

CASES = [
    # (file, text, fails)
    ("src/ours.cpp", "// " + SPDX + "GPL-2.0-or-later\nint x;\n", False),
    ("src/copied.c", "/* " + COPY + " (" "C) 2013 Someone */\n", True),
    ("src/year.h", "// " + COPY + " 2019 Someone\n", True),
    ("src/c.h", "// (" "c) 2004 Someone\n", True),
    ("src/mit.js", "// Permission is hereby " "granted, free of charge\n", True),
    ("src/other.cpp", "// " + SPDX + "MIT\n", True),
    ("COPYING", COPY + " (" "C) 1989, 1991 Free Software Foundation, Inc.\n", False),
    ("packaging/debian/copyright", COPY + ": 2026 Someone\n" + COPY + " 2020 Other\n", False),
    ("docs/notes.md", "The package's copyright file lists the authors.\n", False),
]


def main():
    failures = 0
    for path, text, fails in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
            result = subprocess.run([sys.executable, "-B", CHECK, root], capture_output=True)
            if (result.returncode != 0) != fails:
                print(f"FAIL: {path}: expected {'a failure' if fails else 'a pass'}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

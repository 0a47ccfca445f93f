#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Fails on any copyright or licence notice in the source tree that is not the project's own.

The project's files carry only its SPDX line (GPL-2.0-or-later). Third-party notices and
licence texts may stand only in COPYING and in the package's copyright file. Usage:
check_notices.py ROOT; prints each offending line as path:line: text.
"""
import os
import re
import subprocess
import sys

OURS = "GPL-2.0-or-later"
# Where third-party notices may stand, relative to the root.
ALLOWED_FILES = {"COPYING", "packaging/debian/copyright"}
# The FM emulator copied into the tree keeps its notices until the copy is removed.
ALLOWED_FOLDERS = ("pc/nuked_opl/",)

# The phrases are split so that this file does not match them itself.
NOTICE = re.compile(
    "copy" r"right\s*(\(c\)|\u00a9|\d{4})"
    r"|\(c\)\s*(19|20)\d\d"
    r"|\u00a9\s*(19|20)\d\d"
    "|permission is hereby " "granted"
    "|free software; you can " "redistribute it"
    "|licensed " "under the",
    re.IGNORECASE,
)
SPDX = re.compile("SPDX-" r"License-Identifier:\s*([A-Za-z0-9.+-]+)")
SKIPPED_FOLDERS = {".git", "build", "build-web", "node_modules"}


def tree_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                                capture_output=True).stdout.decode().split("\0")
        return [f for f in listed if f]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS]
            for name in files:
                found.append(os.path.relpath(os.path.join(folder, name), root))
        return found


def offending_lines(root):
    for path in sorted(tree_files(root)):
        if path in ALLOWED_FILES or path.startswith(ALLOWED_FOLDERS):
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                lines = f.readlines()
        except (UnicodeDecodeError, OSError):
            continue  # binary files carry no notice lines
        for number, line in enumerate(lines, 1):
            spdx = SPDX.search(line)
            if NOTICE.search(line) or (spdx and spdx.group(1) != OURS):
                yield f"{path}:{number}: {line.strip()}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = list(offending_lines(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} notice line(s) that are not the project's own", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

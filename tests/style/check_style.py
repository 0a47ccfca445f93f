# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks that the tree keeps its style: every C++ file of ours as clang-format lays it out
(.clang-format), and clang-tidy's checks (.clang-tidy) silent on every file the build compiles.

Usage: check_style.py format SOURCE_DIR
       check_style.py tidy SOURCE_DIR BUILD_DIR   (BUILD_DIR holds compile_commands.json)
Prints each file that breaks the style and exits 1 if there is any; exits 77 (skipped) when the
tool is not installed.
"""

import os
import re
import shutil
import subprocess
import sys

# The folders that hold our C++, and what in them is not ours.
FOLDERS = ("pc", "runtime", "game", "lemmings", "frontend", "gfx", "sound", "hosts", "programs",
           "tests", "tools", "assets")
NOT_OURS = ("pc/nuked_opl/",)
SUFFIXES = (".cpp", ".h")
SKIPPED = 77


def our_sources(root):
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if name.endswith(SUFFIXES) and not path.startswith(NOT_OURS):
                    yield path


def tool(name):
    found = shutil.which(name)
    if not found:
        print("SKIPPED: %s is not installed" % name)
        sys.exit(SKIPPED)
    return found


def check_format(root):
    clang_format = tool("clang-format")
    unformatted = []
    for path in our_sources(root):
        result = subprocess.run([clang_format, "--dry-run", "-Werror", path], cwd=root,
                                capture_output=True, text=True)
        if result.returncode != 0:
            unformatted.append(path)
    for path in unformatted:
        print("%s: not as clang-format lays it out (clang-format -i %s)" % (path, path))
    print("%d file(s) not formatted" % len(unformatted) if unformatted else "the format holds")
    return 1 if unformatted else 0


def check_tidy(root, build):
    run_tidy = tool("run-clang-tidy")
    tool("clang-tidy")
    pattern = "^%s/(%s)/" % (re.escape(os.path.abspath(root)), "|".join(FOLDERS))
    result = subprocess.run([run_tidy, "-quiet", "-p", build, "-j", str(os.cpu_count() or 1),
                             pattern], cwd=root, capture_output=True, text=True)
    lines = re.sub(r"\x1b\[[0-9;]*m", "", result.stdout).splitlines()
    findings = sorted(set(line for line in lines if re.search(r": (warning|error): ", line) and
                          not any("/" + part in line for part in NOT_OURS)))
    for line in findings:
        print(line)
    if result.returncode != 0 and not findings:
        print(result.stdout[-4000:], result.stderr[-4000:])
        return 1
    print("%d finding(s)" % len(findings) if findings else "clang-tidy finds nothing")
    return 1 if findings else 0


def main():
    if sys.argv[1] == "format":
        return check_format(sys.argv[2])
    return check_tidy(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    sys.exit(main())

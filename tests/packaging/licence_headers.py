# SPDX-License-Identifier: GPL-2.0-or-later
"""Every source file of ours (code, scripts, CMake files, the page's sources, the packaging
templates) names its licence with the SPDX line `SPDX-License-Identifier: GPL-2.0-or-later`
among its first lines. Third-party folders keep their own notices and are left out, as are
build folders and data (assets, test inputs, expected outputs).

Usage: licence_headers.py SOURCE_DIR. Lists each file without the line and exits 1 if any.
"""

import os
import sys

IDENTIFIER = "SPDX-License-Identifier: GPL-2.0-or-later"
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".py", ".sh", ".cmake", ".js", ".mjs", ".css", ".html",
                   ".in", ".supp")
SOURCE_NAMES = ("CMakeLists.txt",)
# Third-party code under its own licence (declared in packaging/debian/copyright).
THIRD_PARTY = ("pc/nuked_opl",)
# Where the header may stand: after a #! line, an XML declaration or a doctype.
FIRST_LINES = 3


def skipped_folder(relative):
    name = os.path.basename(relative)
    return (name.startswith(".") and name != ".ci") or name.startswith("build") or \
        name in ("node_modules", "__pycache__") or relative in THIRD_PARTY


def is_source(relative):
    name = os.path.basename(relative)
    return name.endswith(SOURCE_SUFFIXES) or name in SOURCE_NAMES or \
        os.path.dirname(relative) == ".ci"


def has_identifier(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return any(IDENTIFIER in file.readline() for _ in range(FIRST_LINES))


def lacking(root):
    found = []
    for folder, children, names in os.walk(root):
        relative_folder = os.path.relpath(folder, root)
        children[:] = sorted(child for child in children if not skipped_folder(
            os.path.normpath(os.path.join(relative_folder, child))))
        for name in sorted(names):
            relative = os.path.normpath(os.path.join(relative_folder, name))
            if is_source(relative) and not has_identifier(os.path.join(root, relative)):
                found.append(relative)
    return found


def main(root):
    missing = lacking(root)
    for path in missing:
        print(f"FAILED: {path} has no line '{IDENTIFIER}'")
    if not missing:
        print("every source file names its licence")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

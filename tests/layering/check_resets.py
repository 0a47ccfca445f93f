# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks that ResetProgramImage brings back every piece of the game's program-lifetime state.

Each variable that a game source file (game/ lemmings/ frontend/ gfx/ sound/) defines at file
scope, and that is not const, must be named in a Reset...() function of the same file, and
ResetProgramImage (frontend/main_program.cpp) must call that function. A module left out
would keep its state from one run of the program to the next in the tests and the fuzz feed.

Usage: check_resets.py SOURCE_DIR. Prints each variable no reset covers and exits 1 if any.
"""

import os
import re
import sys

GAME = ("game", "lemmings", "frontend", "gfx", "sound")
IMAGE = "frontend/main_program.cpp"
# A file-scope definition: a type, a name, then an initialiser, an array size or the end.
VARIABLE = re.compile(r"^(?:static\s+|volatile\s+)*[A-Za-z_][\w:<>,\s]*?[\s*&]+([A-Za-z_]\w*)"
                      r"\s*(?:\[[^\]]*\]\s*)*(?:=|;|\{)")
NOT_STATE = ("const ", "constexpr ", "static const", "static constexpr", "extern ", "using ",
             "typedef ", "struct ", "class ", "enum ", "namespace", "template", "return ")
RESET = re.compile(r"^void (Reset\w*)\(\) \{$")


def file_scope_lines(lines):
    """The lines outside every brace block but namespaces, with their numbers."""
    depth = 0
    for number, line in enumerate(lines, 1):
        if depth == 0 and line[:1].strip():
            yield number, line
        if line.startswith("namespace") or line.startswith("}  // namespace"):
            continue
        depth += line.count("{") - line.count("}")


def state_variables(lines):
    for number, line in file_scope_lines(lines):
        if line.startswith(NOT_STATE) or line.startswith(("//", "#", "}")):
            continue
        if "(" in line.split("=")[0]:
            continue  # a function
        match = VARIABLE.match(line)
        if match:
            yield number, match.group(1)


def resets(lines):
    """Each Reset...() function of a file and the text of its body."""
    found = {}
    name = None
    for line in lines:
        match = RESET.match(line)
        if match:
            name = match.group(1)
            found[name] = ""
        elif name:
            if line.startswith("}"):
                name = None
            else:
                found[name] += line
    return found


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as source:
        return source.read().splitlines()


def main():
    root = sys.argv[1]
    image = resets(read(root, IMAGE)) if os.path.exists(os.path.join(root, IMAGE)) else {}
    called = set(re.findall(r"\b(Reset\w*)\(\)", "".join(image.values())))
    failures = 0
    for top in GAME:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith(".cpp"):
                    continue
                path = os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")
                lines = read(root, path)
                module_resets = resets(lines)
                for number, name in state_variables(lines):
                    covering = [reset for reset, body in module_resets.items()
                                if re.search(r"\b%s\b" % name, body) and reset in called]
                    if not covering:
                        print("%s:%d: ResetProgramImage does not reset %s" % (path, number, name))
                        failures += 1
    if failures:
        print("%d variable(s) left out of ResetProgramImage" % failures)
        return 1
    print("ResetProgramImage resets every module")
    return 0


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: GPL-2.0-or-later
"""The first command installs only the game: on a fresh Debian machine, the packages that
`tools/install-deps.sh game` (tools/run-game.sh) has apt install include none of those only
the tests or the web page need. A fresh machine is this one's package database cut down to its
required and important packages and what they depend on; `apt-get install -s` against it lists
what apt would install. Prints that count; skipped (77) where apt has no package lists.

Usage: game_packages.py SOURCE_DIR
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
STATUS = "/var/lib/dpkg/status"
# What only the tests or the web page use: their test libraries, X server and tools, checkers,
# browser and compilers. (Some packages the test set names, such as pkg-config, the game's own
# build pulls in too; those are no fault.)
ONLY_FOR_CHECKS = re.compile(
    r"^(emscripten|chromium.*|nodejs|npm|node-.*|binaryen|clang(-\d+)?|llvm(-\d+)?"
    r"|lintian|mandoc|appstream|desktop-file-utils|xvfb|xauth|x11-apps|x11-xkb-utils|xdotool"
    r"|libgtest-dev|libgmock-dev|googletest|libbenchmark-dev|libadplug-dev|libxtst-dev)$")


def package_set(source_folder, name):
    """The packages `tools/install-deps.sh` lists for the set."""
    listed = subprocess.run([os.path.join(source_folder, "tools", "install-deps.sh"), "--list",
                             name], capture_output=True, text=True, check=True, timeout=30)
    return set(listed.stdout.split())


def fresh_status(path):
    """Writes a dpkg status file of the installed required and important packages and their
    dependencies: the packages every Debian machine has."""
    with open(STATUS, encoding="utf-8") as file:
        blocks = {}
        for block in file.read().split("\n\n"):
            name = re.search(r"^Package: (\S+)", block, re.MULTILINE)
            if name and "Status: install ok installed" in block:
                blocks[name.group(1)] = block
    wanted = [name for name, block in blocks.items()
              if re.search(r"^(Priority: (required|important)|Essential: yes)$", block,
                           re.MULTILINE)]
    kept = set()
    while wanted:
        name = wanted.pop()
        if name in kept:
            continue
        kept.add(name)
        for field in re.findall(r"^(?:Pre-)?Depends: (.*)$", blocks[name], re.MULTILINE):
            for choice in field.split(","):
                names = [re.sub(r"[ (:].*", "", alternative.strip())
                         for alternative in choice.split("|")]
                wanted += [next(n for n in names if n in blocks)] if any(
                    n in blocks for n in names) else []
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n\n".join(blocks[name] for name in sorted(kept)) + "\n\n")


def would_install(packages, status):
    result = subprocess.run(["apt-get", "install", "-s", "-o", f"Dir::State::status={status}",
                             "-o", "Debug::NoLocking=1", *sorted(packages)],
                            capture_output=True, text=True, timeout=120,
                            env=dict(os.environ, LC_ALL="C"))
    if result.returncode != 0:
        return None, result.stdout[-2000:] + result.stderr
    return {line.split()[1] for line in result.stdout.splitlines()
            if line.startswith("Inst ")}, None


def main(source_folder):
    if shutil.which("apt-get") is None or not os.path.exists(STATUS) or \
            not glob.glob("/var/lib/apt/lists/*Packages*"):
        print("SKIPPED: no apt with package lists here (apt-get update makes them)")
        return SKIP
    game = package_set(source_folder, "game")
    with tempfile.TemporaryDirectory() as folder:
        status = os.path.join(folder, "status")
        fresh_status(status)
        installed, error = would_install(game, status)
    if installed is None:
        print(f"FAILED: apt-get install -s of the set game: {error}")
        return 1
    unwanted = sorted(p for p in installed if ONLY_FOR_CHECKS.match(p))
    if unwanted:
        print(f"FAILED: tools/run-game.sh would install {', '.join(unwanted)}")
        return 1
    print(f"tools/run-game.sh installs {len(installed)} packages on a fresh machine, none of "
          "them only for the tests or the web page")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

"""Checks the layers in the source tree's #include lines.

Game code (game/ lemmings/ frontend/ gfx/ sound/) reaches the machine only through the
virtual PC's game-facing headers: never SDL, <thread>, <chrono>, platform/host/, the
headers only hosts use (platform/pc/host_api/) or the virtual PC's private ones
(platform/pc/private/, which only the virtual PC itself and its tests see). The runtime
library beside the virtual PC (platform/dos_bios) is held to the same headers as game code.
The virtual PC and the runtime library never include the game or a host, and the hosts never
include the game: the programs (programs/) put a host and the game together.

A header named without a folder ("x.h") is the one beside the including file: an include
directory that made another folder's header reachable so would hide which folder it is in.

Game code also calls one form of each service: the runtime library's where it wraps one
(KeyWaiting, not DosInputStatus).

The folders form a stack: no folder includes, through any chain of folders, one that
includes it. platform/ counts as its three parts: the virtual PC (platform/pc), the runtime
library beside it (platform/dos_bios) and the hosts (platform/host).

Usage: check_includes.py SOURCE_DIR. Prints each broken rule and exits 1 if there is any.
"""

import os
import re
import sys

GAME = ("game", "lemmings", "frontend", "gfx", "sound")
TOPS = GAME + ("platform", "programs", "tools", "tests", "assets")
SOURCE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


# The services the runtime library wraps, and the wrapper game code calls instead.
WRAPPED = {
    "DosInputStatus": "KeyWaiting", "BiosKeyAvailable": "KeyWaiting",
    "DosReadCharacter": "ReadKey", "BiosReadKey": "ReadKey",
    "DosAllocate": "FarAlloc", "DosFree": "FarFree",
    "DosGetVector": "GetVector", "ReadVectorTable": "GetVector",
    "DosSetVector": "SetVector", "WriteVectorTable": "SetVector",
    "BiosTickCount": "TickCount", "BiosWait": "DelayMs",
    "BiosSetShiftKeys": "SetShiftKeysDown",
}
CALL = re.compile(r"\b(%s)\s*\(" % "|".join(WRAPPED))


def layer(path):
    """The layer a file (relative to the source folder) belongs to."""
    parts = path.split("/")
    if parts[0] == "platform":
        if len(parts) == 2:
            return "platform/runtime"
        return "/".join(parts[:2])  # platform/pc, platform/host
    return parts[0]


def resolved(path, name):
    """The included file's path from the source folder: a name that starts with . or .. is
    taken from the including file's folder, any other as the compiler takes it."""
    if name.startswith("."):
        return os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
    return name


def includes(root, path):
    """Each include of `path`: its line, whether it names a header outside the project, and
    the name. A project header counts as one in either form (<game/x.h> is "game/x.h")."""
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                name = resolved(path, match.group(2))
                outside = match.group(1) == "<" and name.split("/")[0] not in TOPS
                yield number, outside, name


def broken_rules(path, system, name):
    """What is wrong with `path` including `name` (a list of reasons, empty if nothing)."""
    reasons = []
    here = layer(path)
    if here in GAME + ("platform/runtime",):
        if name.startswith("SDL") or name in ("thread", "chrono"):
            reasons.append("game code includes <%s>" % name)
        if not system and name.startswith("platform/host/"):
            reasons.append("game code includes a host header")
        if not system and name.startswith("platform/pc/host_api/"):
            reasons.append("game code includes a header only hosts use")
    if not system and name.startswith("platform/pc/private/"):
        if here not in ("platform/pc", "tests"):
            reasons.append("a private header of the virtual PC is included outside it")
    if here in ("platform/pc", "platform/runtime") and not system:
        target = layer(name) if "/" in name else here
        if target in GAME or target == "platform/host":
            reasons.append("the virtual PC includes %s" % target)
    if here == "platform/host" and not system and "/" in name and layer(name) in GAME:
        reasons.append("a host includes game code")
    return reasons


def source_files(root):
    for top in TOPS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")


def wrapped_calls(root, path):
    """The lines of a game file that call a service by a form the runtime library wraps."""
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            for name in CALL.findall(line.split("//")[0]):
                yield number, "game code calls %s; the runtime library's %s is its form" % (
                    name, WRAPPED[name])


def folder_cycle(edges):
    """A list of folders that include each other in a ring, or None."""
    state = {}

    def visit(folder, trail):
        state[folder] = "open"
        for target in sorted(edges.get(folder, ())):
            if state.get(target) == "open":
                return trail[trail.index(target):] + [target]
            if target not in state:
                found = visit(target, trail + [target])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(edges):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def main():
    root = sys.argv[1]
    failures = 0
    edges = {}
    for path in sorted(source_files(root)):
        for number, system, name in includes(root, path):
            if not system and "/" in name and layer(name) != layer(path):
                edges.setdefault(layer(path), set()).add(layer(name))
            if not system and "/" not in name and not os.path.exists(
                    os.path.join(root, os.path.dirname(path), name)):
                print("%s:%d: a header named without its folder is not beside the file (%s)" %
                      (path, number, name))
                failures += 1
            for reason in broken_rules(path, system, name):
                print("%s:%d: %s (%s)" % (path, number, reason, name))
                failures += 1
        if layer(path) in GAME:
            for number, reason in wrapped_calls(root, path):
                print("%s:%d: %s" % (path, number, reason))
                failures += 1
    cycle = folder_cycle(edges)
    if cycle:
        print("folders include each other: %s" % " -> ".join(cycle))
        failures += 1
    if failures:
        print("%d broken layer rule(s)" % failures)
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())

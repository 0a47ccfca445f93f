# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks the layers in the source tree's #include lines and its CMake link lines.

The layers, from the top down, each a folder of its own:
- programs/: each program puts a host and the game together;
- the game (game/ lemmings/ frontend/ gfx/ sound/) and its runtime library (runtime/), which
  reach the machine only through the virtual PC's game-facing headers: never SDL, <thread>,
  <chrono>, a host (hosts/), the headers only hosts use (pc/host_api/) or the virtual PC's
  private ones (pc/private/, which only the virtual PC itself and its tests see);
- hosts/: the window, the scripted virtual clock and the page, over the virtual PC's host
  interface; they never include the game or its runtime library;
- pc/: the virtual PC, which includes neither the game, its runtime library nor a host.

A header named without a folder ("x.h") is the one beside the including file: an include
directory that made another folder's header reachable so would hide which folder it is in.

Game code also calls one form of each service: the runtime library's where it wraps one
(KeyWaiting, not DosInputStatus).

The folders form a stack: no folder includes, through any chain of folders, one that
includes it. Nor does a module (a header and its source file): two modules that need each
other are one, or share a third.

The link lines say the same of libraries: a library or program declared in a folder's
CMakeLists.txt (or made from a folder's sources by kx_library) may link only libraries of the
layers that folder may include.

Usage: check_includes.py SOURCE_DIR. Prints each broken rule and exits 1 if there is any.
"""

import os
import re
import sys

GAME = ("game", "lemmings", "frontend", "gfx", "sound")
TOPS = GAME + ("runtime", "pc", "hosts", "programs", "tools", "tests", "assets")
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
# The folders each layer may not include, and how a broken rule names the including layer.
FORBIDDEN = {
    "pc": GAME + ("runtime", "hosts", "programs"),
    "runtime": GAME + ("hosts", "programs"),
    "hosts": GAME + ("runtime", "programs"),
}
FORBIDDEN.update({folder: ("hosts", "programs") for folder in GAME})
DESCRIBED = {"pc": "the virtual PC", "runtime": "the runtime library", "hosts": "a host"}
DESCRIBED.update({folder: "game code" for folder in GAME})

CALL = re.compile(r"\b(%s)\s*\(" % "|".join(WRAPPED))


def layer(path):
    """The layer a file (relative to the source folder) belongs to: its top folder."""
    return path.split("/")[0]


def module(path):
    """A module: a header and its source file, named by their path without the suffix."""
    return os.path.splitext(path)[0]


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
    target = layer(name) if "/" in name else here
    if here in GAME + ("runtime",):
        if name.startswith("SDL") or name in ("thread", "chrono"):
            reasons.append("game code includes <%s>" % name)
        if not system and name.startswith("pc/host_api/"):
            reasons.append("game code includes a header only hosts use")
    if not system and name.startswith("pc/private/") and here not in ("pc", "tests"):
        reasons.append("a private header of the virtual PC is included outside it")
    if not system and here in FORBIDDEN and target in FORBIDDEN[here]:
        reasons.append("%s includes %s" % (DESCRIBED[here], target))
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


DECLARATION = re.compile(r"\b(add_library|add_executable|kx_library)\s*\(\s*([\w.-]+)([^)]*)\)")
LINK = re.compile(r"\btarget_link_libraries\s*\(\s*([\w.-]+)([^)]*)\)")


def cmake_files(root):
    for folder, _, files in os.walk(root):
        if "CMakeLists.txt" in files:
            yield os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root).replace(os.sep, "/")


def without_comments(text):
    return "\n".join(line.split("#")[0] for line in text.split("\n"))


def link_lines(root):
    """Each target the CMake files declare, with its layer, and each of their link lines: the
    file, the target and the libraries it names. A kx_library's layer is that of the first
    folder it is made from; any other target's is that of the folder that declares it."""
    layers, lines = {}, []
    for path in sorted(cmake_files(root)):
        with open(os.path.join(root, path), encoding="utf-8") as file:
            text = without_comments(file.read())
        here = layer(path) if "/" in path else ""
        for kind, name, rest in DECLARATION.findall(text):
            folders = rest.split()
            layers[name] = layer(folders[0]) if kind == "kx_library" and folders else here
        for name, rest in LINK.findall(text):
            lines.append((path, name, rest.split()))
    return layers, lines


def broken_links(root):
    """A reason for each library a target links but its layer may not include."""
    layers, lines = link_lines(root)
    for path, name, libraries in lines:
        here = layers.get(name)
        for library in libraries:
            target = layers.get(library)
            if here in FORBIDDEN and target in FORBIDDEN[here]:
                yield "%s: %s (%s) links %s of %s" % (path, name, DESCRIBED[here], library,
                                                      target)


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
    module_edges = {}
    for path in sorted(source_files(root)):
        for number, system, name in includes(root, path):
            if not system and "/" in name and layer(name) != layer(path):
                edges.setdefault(layer(path), set()).add(layer(name))
            if not system:
                target = name if "/" in name else os.path.join(os.path.dirname(path), name)
                if module(target) != module(path):
                    module_edges.setdefault(module(path), set()).add(module(target))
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
    for reason in broken_links(root):
        print(reason)
        failures += 1
    cycle = folder_cycle(edges)
    if cycle:
        print("folders include each other: %s" % " -> ".join(cycle))
        failures += 1
    cycle = folder_cycle(module_edges)
    if cycle:
        print("modules include each other: %s" % " -> ".join(cycle))
        failures += 1
    if failures:
        print("%d broken layer rule(s)" % failures)
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: GPL-2.0-or-later
"""The layer check on small source trees: each broken rule is found, allowed includes pass."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

# (file, the line it holds, whether the check must fail)
CASES = [
    ("game/a.cpp", '#include "pc/cpu.h"', False),
    ("game/a.cpp", '#include "runtime/dos_bios.h"', False),
    ("sound/a.cpp", "#include <cstdint>", False),
    ("game/a.cpp", "#include <SDL.h>", True),
    ("gfx/a.h", "#include <SDL2/SDL.h>", True),
    ("lemmings/a.cpp", "#include <thread>", True),
    ("frontend/a.cpp", "#include <chrono>", True),
    ("sound/a.cpp", '#include "hosts/shared/code_page.h"', True),
    ("game/a.cpp", '#include "pc/host_api/machine.h"', True),
    ("gfx/a.cpp", '#include "pc/private/vga.h"', True),
    ("hosts/a.cpp", '#include "pc/private/pic.h"', True),
    ("hosts/sdl/a.cpp", '#include "pc/private/vga.h"', True),
    ("hosts/sdl/a.cpp", '#include "pc/host_api/machine.h"', False),
    ("hosts/web/a.cpp", '#include "runtime/dos_bios.h"', True),
    ("pc/a.cpp", '#include "runtime/dos_bios.h"', True),
    ("pc/a.cpp", '#include "programs/replay_keeping.h"', True),
    ("runtime/dos_bios.cpp", '#include "hosts/shared/code_page.h"', True),
    ("game/a.cpp", '#include "programs/replay_keeping.h"', True),
    ("pc/a.cpp", '#include "pc/private/pic.h"', False),
    ("tests/pc/a.cpp", '#include "pc/private/dma.h"', False),
    ("pc/a.cpp", '#include "game/playfield.h"', True),
    ("pc/a.cpp", '#include "hosts/shared/code_page.h"', True),
    ("hosts/sdl/a.cpp", '#include "frontend/main_program.h"', True),
    ("programs/kwadox2.cpp", '#include "frontend/main_program.h"', False),
    ("programs/kwadox2.cpp", '#include "hosts/sdl/sdl_program.h"', False),
    ("runtime/dos_bios.cpp", '#include "pc/private/devices.h"', True),
    ("runtime/dos_bios.cpp", '#include "pc/host_api/machine.h"', True),
    ("runtime/dos_bios.cpp", '#include "pc/dos.h"', False),
    ("game/a.cpp", "bool waiting = DosInputStatus();", True),
    ("sound/a.cpp", "    uint16_t s = DosAllocate(4);", True),
    ("gfx/a.cpp", "    SetVector(8, Handler);", False),
    ("runtime/dos_bios.cpp", "    return DosInputStatus();", False),
    # Each form of #include is read: project headers in <>, SDL in quotes, paths from the
    # including file's folder, nested folders, other source suffixes.
    ("game/a.cpp", "#include <pc/private/vga.h>", True),
    ("sound/a.cpp", "#include <hosts/shared/code_page.h>", True),
    ("pc/a.cpp", "#include <game/playfield.h>", True),
    ("game/a.cpp", '#include "SDL.h"', True),
    ("game/a.cpp", "  #  include <SDL2/SDL.h>", True),
    ("game/a.cpp", '#include "../hosts/shared/code_page.h"', True),
    ("lemmings/a.cpp", '#include "../pc/host_api/machine.h"', True),
    ("pc/a.cpp", '#include "../frontend/main_program.h"', True),
    ("pc/a.cpp", '#include "./private/pic.h"', False),
    ("game/deep/a.cpp", '#include "pc/private/pic.h"', True),
    ("hosts/sdl/deep/a.cpp", '#include "frontend/main_program.h"', True),
    ("gfx/a.hpp", "#include <thread>", True),
    ("sound/a.inc", "#include <chrono>", True),
    ("game/a.cpp", "#include <adplug/opl.h>", False),
    ("game/a.cpp", '#include "vga.h"', True),
]


def check(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, line in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write("// a file\n" + line + "\n")
        return subprocess.run([sys.executable, CHECKER, root], capture_output=True,
                              text=True)


# Trees whose folders include each other, directly or through a third.
CYCLES = [
    {"game/a.cpp": '#include "lemmings/b.h"', "lemmings/b.cpp": '#include "game/a.h"'},
    {"game/a.cpp": '#include "lemmings/b.h"', "lemmings/b.cpp": '#include "frontend/c.h"',
     "frontend/c.cpp": '#include "game/a.h"'},
    {"pc/a.cpp": '#include "runtime/dos_bios.h"',
     "runtime/dos_bios.cpp": '#include "pc/cpu.h"'},
    {"game/a.cpp": "#include <lemmings/b.h>", "lemmings/b.cpp": '#include "../game/a.h"'},
]


class LayerCheck(unittest.TestCase):
    def test_each_case(self):
        for path, line, fails in CASES:
            with self.subTest(path=path, line=line):
                result = check({path: line})
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout)
                if fails:
                    self.assertIn(path + ":2:", result.stdout)


    def test_folders_that_include_each_other(self):
        for tree in CYCLES:
            with self.subTest(tree=sorted(tree)):
                result = check(tree)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("folders include each other", result.stdout)

    def test_modules_that_include_each_other(self):
        tree = {"game/a.cpp": '#include "game/a.h"\n#include "game/b.h"',
                "game/b.cpp": '#include "game/b.h"\n#include "game/a.h"'}
        result = check(tree)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("modules include each other: game/a -> game/b -> game/a", result.stdout)

    def test_a_stack_of_folders_passes(self):
        tree = {"frontend/a.cpp": '#include "lemmings/b.h"',
                "lemmings/b.cpp": '#include "game/c.h"',
                "game/c.cpp": '#include "pc/cpu.h"',
                "programs/d.cpp": '#include "frontend/a.h"',
                "programs/e.cpp": '#include "hosts/sdl/f.h"',
                "gfx/g.cpp": '#include "g.h"', "gfx/g.h": "#include <cstdint>"}
        result = check(tree)
        self.assertEqual(result.returncode, 0, result.stdout)


# Trees of CMake files, and whether their link lines break a layer.
LINKS = [
    ({"CMakeLists.txt": "kx_library(kx_game game lemmings)",
      "hosts/sdl/CMakeLists.txt": "add_library(kx_host_sdl STATIC a.cpp)\n"
                                  "target_link_libraries(kx_host_sdl PUBLIC kx_game)"}, True),
    ({"CMakeLists.txt": "kx_library(kx_runtime runtime)",
      "pc/CMakeLists.txt": "add_library(kx_pc STATIC a.cpp)\n"
                           "target_link_libraries(kx_pc PRIVATE kx_runtime)"}, True),
    ({"CMakeLists.txt": "kx_library(kx_game game)\n"
                        "target_link_libraries(kx_game PUBLIC kx_host_web)",
      "hosts/web/CMakeLists.txt": "add_library(kx_host_web STATIC a.cpp)"}, True),
    ({"CMakeLists.txt": "kx_library(kx_game game)\nkx_library(kx_pc pc)\n"
                        "target_link_libraries(kx_game PUBLIC kx_pc)",
      "hosts/sdl/CMakeLists.txt": "add_library(kx_host_sdl STATIC a.cpp)\n"
                                  "target_link_libraries(kx_host_sdl PUBLIC kx_pc SDL2::SDL2)\n"
                                  "# target_link_libraries(kx_host_sdl PUBLIC kx_game)",
      "programs/CMakeLists.txt": "add_executable(kwadox2 kwadox2.cpp)\n"
                                 "target_link_libraries(kwadox2 PRIVATE\n  kx_host_sdl kx_game)"},
     False),
]


class LinkCheck(unittest.TestCase):
    def test_each_tree(self):
        for tree, fails in LINKS:
            with self.subTest(tree=tree):
                result = check(tree)
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout)
                if fails:
                    self.assertIn(" links ", result.stdout)


if __name__ == "__main__":
    unittest.main()

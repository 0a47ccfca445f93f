# SPDX-License-Identifier: GPL-2.0-or-later
"""The reset check on small source trees: state no reset covers is found, covered state passes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_resets.py")

IMAGE = "void ResetProgramImage() {\n    ResetClock();\n}\n"
MODULE = ("namespace {\n"
          "uint16_t Ticks = 0;\n"
          "}  // namespace\n"
          "uint8_t* Buffer = nullptr;\n"
          "volatile uint8_t Keys[128];\n"
          "constexpr uint8_t kLimit = 4;\n"
          "const char* const kNames[2] = {\"a\", \"b\"};\n"
          "extern const Device ClockDevice;\n"
          "uint16_t Elapsed(uint16_t from) {\n"
          "    static uint16_t calls = 0;\n"
          "    return Ticks - from + calls;\n"
          "}\n")
FULL_RESET = ("void ResetClock() {\n    Ticks = 0;\n    Buffer = nullptr;\n"
              "    for (volatile uint8_t& key : Keys) key = 0;\n}\n")

# (what the image calls, the module's reset, the variable the check must name or None)
CASES = [
    (IMAGE, FULL_RESET, None),
    ("void ResetProgramImage() {\n}\n", FULL_RESET, "Ticks"),
    (IMAGE, FULL_RESET.replace("    Buffer = nullptr;\n", ""), "Buffer"),
    (IMAGE, FULL_RESET.replace("    for (volatile uint8_t& key : Keys) key = 0;\n", ""), "Keys"),
    (IMAGE, "", "Ticks"),
]


def check(image, module):
    with tempfile.TemporaryDirectory() as root:
        for path, text in (("frontend/main_program.cpp", image), ("sound/clock.cpp", module)):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


class ResetCheck(unittest.TestCase):
    def test_each_case(self):
        for image, reset, missing in CASES:
            with self.subTest(image=image, reset=reset):
                result = check(image, MODULE + reset)
                self.assertEqual(result.returncode, 1 if missing else 0, result.stdout)
                if missing:
                    self.assertIn("does not reset %s" % missing, result.stdout)
                self.assertNotIn("kLimit", result.stdout)
                self.assertNotIn("calls", result.stdout)


if __name__ == "__main__":
    unittest.main()

# SPDX-License-Identifier: GPL-2.0-or-later
"""The README opens with how to play: its first section after the title is "How to play", and
that section names every key the game reads (in the menu, in a game, on the window), the
gamepad's buttons, the three kinds of game, the task goals with their icons and where the
scores live."""

import re
import sys

KEYS = ["Esc", "Enter", "Tab", "Backspace", "Space", "Up", "Down", "Left", "Right",
        "Ctrl+Alt+Del", "the key left of 1", "numeric keypad", "F11", "Alt+Enter"]
GAMEPAD = ["d-pad", "left stick", "**A**", "**B**", "**X**", "**Y**", "**Start**", "**Back**"]
GAME = ["Kill", "Alive", "Task", "level", "height", "pause", "boss key", "sound key"]
TASKS = ["quota", "rocks", "Survive", "Kill lemmings", "Save lemmings", "a rock", "a lemming",
         "a heart", "bonus round", "lives"]
SCORES = ["KWADOX2.HST", "~/.local/share/kwadox2", "$XDG_DATA_HOME", "--dir"]


def main(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    headings = re.findall(r"^(#{1,2}) (.+)$", text, re.MULTILINE)
    failures = []
    if len(headings) < 2 or headings[0][0] != "#" or headings[1] != ("##", "How to play"):
        failures.append(f"the first section after the title is {headings[1:2]}")
    start = text.find("## How to play")
    end = text.find("\n## ", start + 1)
    section = text[start:end if end >= 0 else len(text)]
    for word in KEYS + GAMEPAD + GAME + TASKS + SCORES:
        if word not in section:
            failures.append(f"'How to play' does not name {word!r}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the README opens with how to play, with every key")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

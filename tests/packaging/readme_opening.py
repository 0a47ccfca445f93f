# SPDX-License-Identifier: GPL-2.0-or-later
"""The README opens with what the game is, a screenshot (a PNG in the repository) and a quick
start of at most ten lines (the command that plays, the command that tests, where the scores
live); then comes "How to play", which names every key the game reads (in the menu, in a game,
on the window), the gamepad's buttons, the three kinds of game, the task goals with their
icons and where the scores live. Every file the README links to is in the repository."""

import os
import re
import sys

KEYS = ["Esc", "Enter", "Tab", "Backspace", "Space", "Up", "Down", "Left", "Right",
        "Ctrl+Alt+Del", "the key left of 1", "numeric keypad", "F11", "Alt+Enter"]
GAMEPAD = ["d-pad", "left stick", "**A**", "**B**", "**X**", "**Y**", "**Start**", "**Back**"]
GAME = ["Kill", "Alive", "Task", "level", "height", "pause", "boss key", "sound key"]
TASKS = ["quota", "rocks", "Survive", "Kill lemmings", "Save lemmings", "a rock", "a lemming",
         "a heart", "bonus round", "lives"]
SCORES = ["KWADOX2.HST", "~/.local/share/kwadox2", "$XDG_DATA_HOME", "--dir"]
QUICK_START = ["tools/run-game.sh", "tools/run-tests.sh", "~/.local/share/kwadox2/KWADOX2.HST"]
QUICK_START_LINES = 10
LINK = re.compile(r"\]\(([^)#]+)\)")


def section(text, heading):
    start = text.find(f"\n## {heading}\n")
    if start < 0:
        return ""
    end = text.find("\n## ", start + 1)
    return text[start + 1:end if end >= 0 else len(text)]


def opening_failures(text, folder):
    failures = []
    headings = re.findall(r"^(#{1,2}) (.+)$", text, re.MULTILINE)
    if [h for _, h in headings[1:3]] != ["Quick start", "How to play"] or headings[0][0] != "#":
        failures.append(f"the sections after the title are {headings[1:3]}, not the quick start "
                        "and how to play")
    before = text[:text.find("\n## ")]
    pictures = re.findall(r"!\[[^\]]+\]\(([^)]+\.png)\)", before)
    if not pictures:
        failures.append("no screenshot before the quick start")
    for picture in pictures:
        path = os.path.join(folder, picture)
        if not os.path.isfile(path):
            failures.append(f"the screenshot {picture} is not in the repository")
            continue
        with open(path, "rb") as file:
            if file.read(8) != b"\x89PNG\r\n\x1a\n":
                failures.append(f"the screenshot {picture} is not a PNG")
    quick = section(text, "Quick start").strip().splitlines()[1:]
    if len(quick) > QUICK_START_LINES:
        failures.append(f"the quick start has {len(quick)} lines")
    for word in QUICK_START:
        if word not in "\n".join(quick):
            failures.append(f"the quick start does not name {word!r}")
    return failures


def main(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    folder = os.path.dirname(os.path.abspath(path))
    failures = opening_failures(text, folder)
    how_to_play = section(text, "How to play")
    for word in KEYS + GAMEPAD + GAME + TASKS + SCORES:
        if word not in how_to_play:
            failures.append(f"'How to play' does not name {word!r}")
    for target in LINK.findall(text):
        if not os.path.exists(os.path.join(folder, target)):
            failures.append(f"the link to {target} leads nowhere")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the README opens with the game, its screenshot and a quick start, then how to "
              "play with every key")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

# SPDX-License-Identifier: GPL-2.0-or-later
"""Types on the real keyboard path (X server, SDL, the host's key translation, the machine's
keyboard controller and BIOS) and clicks in the window, with sdl_key_echo reporting what
reached the machine."""

import os
import shutil
import subprocess
import sys
import threading
import time

import xvfb

TITLE = "KWADOX2"


class Echo:
    """sdl_key_echo's output, collected line by line by a reader thread."""

    def __init__(self, process):
        self.lines = []
        self.ended = False
        self.changed = threading.Condition()
        threading.Thread(target=self._read, args=(process.stdout,), daemon=True).start()

    def _read(self, stream):
        for text in stream:
            with self.changed:
                self.lines.append(text.decode(errors="replace").strip())
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for(self, line, timeout=10):
        with self.changed:
            return self.changed.wait_for(lambda: line in self.lines or self.ended, timeout) \
                and line in self.lines

    def mark(self):
        with self.changed:
            return len(self.lines)

    def since(self, mark):
        with self.changed:
            return self.lines[mark:]


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=10)


def expect(echo, mark, raw, keys, failures, what):
    """Checks the keyboard bytes and BIOS keys (or clicks) that reached the machine since
    `mark`: each stream complete and in order."""
    def streams():
        lines = echo.since(mark)
        return ([line for line in lines if line.startswith("raw ")],
                [line for line in lines if line.startswith(("key ", "click "))])

    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        got_raw, got_keys = streams()
        if len(got_raw) >= len(raw) and len(got_keys) >= len(keys):
            break
        time.sleep(0.05)
    time.sleep(0.3)  # anything more that would come
    got_raw, got_keys = streams()
    if got_raw != raw or got_keys != keys:
        failures.append(f"{what}: got {got_raw + got_keys}, expected {raw + keys}")


def run(program, server):
    env = server.env()
    env["SDL_AUDIODRIVER"] = "none"
    failures = []
    game = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    echo = Echo(game)
    try:
        if not xvfb.wait_for_window(env, TITLE, game, timeout=20) or not echo.wait_for("ready"):
            return ["the program's window did not appear"]
        window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                                capture_output=True, timeout=10).stdout.split()[0].decode()
        # With no window manager, keys go to the window under the pointer.
        xdotool(env, "mousemove", "--window", window, "480", "360")
        time.sleep(0.5)

        cases = [
            (["a"], ["raw 1E", "raw 9E"], ["key 1E61"], "a"),
            (["shift+b"], ["raw 2A", "raw 30", "raw AA", "raw B0"], ["key 3042"], "shift+b"),
            (["Left"], ["raw E0", "raw 4B", "raw E0", "raw CB"], ["key 4B00"], "Left"),
            (["KP_Left"], ["raw 4B", "raw CB"], ["key 4B00"], "keypad 4"),
        ]
        for keys, raw, bios, what in cases:
            mark = echo.mark()
            for key in keys:
                xdotool(env, "key", key)
            expect(echo, mark, raw, bios, failures, what)

        # The picture fills the default window exactly: its centre is screen pixel
        # (160, 100), driver position (320, 100) in mode 13h.
        mark = echo.mark()
        xdotool(env, "mousemove", "--window", window, "480", "360", "click", "1")
        expect(echo, mark, [], ["click 320 100"], failures, "click at the centre")

        if subprocess.run(["setxkbmap", "cz"], env=env, timeout=10).returncode == 0:
            mark = echo.mark()
            xdotool(env, "key", "rcaron")  # the 5 key of the Czech layout
            expect(echo, mark, ["raw 06", "raw 86"], ["key 06A9"], failures,
                   "ř typed on a Czech keyboard")
            subprocess.run(["setxkbmap", "us"], env=env, timeout=10)

        # A key held while the window loses its focus is released at once: its break comes
        # long before the machine's own key repeat would start (500 ms).
        if shutil.which("xclock"):
            mark = echo.mark()
            other = subprocess.Popen(["xclock", "-geometry", "100x100+0+0"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                clock = None
                for _ in range(100):
                    found = subprocess.run(["xdotool", "search", "--class", "xclock"],
                                           env=env, capture_output=True, timeout=10)
                    if found.stdout.split():
                        clock = found.stdout.split()[0].decode()
                        break
                    time.sleep(0.1)
                if clock is None:
                    failures.append("xclock's window did not appear")
                else:
                    xdotool(env, "windowfocus", window)
                    xdotool(env, "keydown", "Left")
                    xdotool(env, "windowfocus", clock)
                    expect(echo, mark, ["raw E0", "raw 4B", "raw E0", "raw CB"], ["key 4B00"],
                           failures, "Left held while the focus moves away")
                    xdotool(env, "keyup", "Left")
                    xdotool(env, "windowfocus", window)
            finally:
                other.kill()
                other.wait()

        # The window's keys reach nothing. (Last: with no window manager to carry out the
        # switch, SDL's idea of the window's size is wrong after it.)
        mark = echo.mark()
        for key in ("F11", "F11", "alt+Return", "alt+Return", "c"):
            xdotool(env, "key", key)
        expect(echo, mark, ["raw 38", "raw B8", "raw 38", "raw B8", "raw 2E", "raw AE"],
               ["key 2E63"], failures, "F11, Alt+Enter, then c")

        xdotool(env, "key", "Escape")
        try:
            status = game.wait(timeout=10)
            if status != 0:
                failures.append(f"the program ended with status {status} after Esc")
        except subprocess.TimeoutExpired:
            failures.append("the program did not end after Esc")
    finally:
        if game.poll() is None:
            game.kill()
        game.wait()
    return failures


def main(program):
    server = xvfb.XServer()
    if server.display is None:
        print(f"SKIPPED: no X server for the input test ({server.error})")
        return xvfb.SKIP
    try:
        failures = run(program, server)
    finally:
        server.stop()
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("keys, text and clicks reached the machine")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))

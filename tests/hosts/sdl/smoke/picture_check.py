# SPDX-License-Identifier: GPL-2.0-or-later
"""Shows a picture whose every pixel differs from its neighbours (sdl_picture) in a private X
server and checks the window's contents at several window sizes and in full screen: the
picture is the largest centred 4:3 rectangle, black around it, and crisp, that is the
320 x 200 frame buffer scaled by nearest neighbour, where a pixel on the edge between two
source pixels may be a blend of its neighbours (the one-pixel soft edges of a final smooth
scale). Once as the window host draws by itself (into the window's pixels where there is no
GPU) and once through its GPU path (an OpenGL renderer, here rasterised in software)."""

import os
import subprocess
import sys
import tempfile
import time

import xvfb

TITLE = "KWADOX2"
SIZES = [(640, 400), (960, 720), (1366, 768)]
SCREEN = (1600, 1200)
SOURCE = (320, 200)
ROW_STEP = 3  # every third row of the window is compared pixel by pixel
# At least this share of the compared pixels is exactly the nearest source pixel's colour.
CRISP_SHARE = 0.5


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    header = data.split(b"\n", 3)
    width, height = map(int, header[1].split())
    body = header[3]
    return [(body[i] << 16) | (body[i + 1] << 8) | body[i + 2]
            for i in range(0, width * height * 3, 3)]


def letterbox(width, height):
    if width * 3 > height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def channels(colour):
    return colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF


def within(colour, around):
    """Whether each channel of `colour` lies between the least and the most of `around`."""
    for channel in range(3):
        values = [channels(c)[channel] for c in around]
        if not min(values) - 2 <= channels(colour)[channel] <= max(values) + 2:
            return False
    return True


def compare(shot, source):
    """None when the window shows the picture crisply at 4:3; else what is wrong."""
    width, height, pixels = shot
    left, top, w, h = letterbox(width, height)

    def expected(x, y):
        if x < left or x >= left + w or y < top or y >= top + h:
            return 0
        return source[((y - top) * SOURCE[1] // h) * SOURCE[0] + (x - left) * SOURCE[0] // w]

    exact = compared = 0
    for y in range(0, height, ROW_STEP):
        for x in range(width):
            actual = pixels[y * width + x]
            compared += 1
            if actual == expected(x, y):
                exact += 1
                continue
            around = [expected(min(max(x + dx, 0), width - 1), min(max(y + dy, 0), height - 1))
                      for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
            if not within(actual, around):
                return (f"pixel ({x}, {y}) is {actual:06X}, expected {expected(x, y):06X} "
                        f"(picture at {left},{top} {w}x{h})")
    if exact < CRISP_SHARE * compared:
        return f"only {exact} of {compared} pixels are crisp"
    return None


def look(env, game, width, height, source):
    """Waits for the window to take its size (any size when None) and show the picture; None
    when it does."""
    failure = "no picture"
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if game.poll() is not None:
            return f"the program ended (status {game.returncode})"
        shot = xvfb.capture(env, TITLE)
        if shot is not None and (width is None or shot[:2] == (width, height)):
            failure = compare(shot, source)
            if failure is None:
                return None
        elif shot is not None:
            failure = f"the window is {shot[0]}x{shot[1]}, not {width}x{height}"
        time.sleep(0.5)
    return failure


def run(program, server, renderer):
    env = server.env()
    env["SDL_AUDIODRIVER"] = "none"
    if renderer:
        env["SDL_RENDER_DRIVER"] = renderer
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "picture.ppm")
        game = subprocess.Popen([program, ppm], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        failures = []
        try:
            if game.stdout.readline().strip() != b"ready":
                return [f"the program did not start (status {game.poll()})"]
            source = read_ppm(ppm)
            if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
                return ["no window appeared"]
            window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                                    capture_output=True, timeout=10).stdout.split()[0].decode()
            subprocess.run(["xdotool", "windowmove", window, "0", "0"], env=env, check=True,
                           timeout=10)
            for width, height in SIZES:
                subprocess.run(["xdotool", "windowsize", window, str(width), str(height)],
                               env=env, check=True, timeout=10)
                failure = look(env, game, width, height, source)
                if failure:
                    failures.append(f"{width}x{height}: {failure}")
            subprocess.run(["xdotool", "mousemove", "--window", window, "10", "10"], env=env,
                           check=True, timeout=10)
            # Full screen fills the screen where a window manager carries the switch out; under
            # a bare X server the window keeps its size, and the picture must still fit it.
            subprocess.run(["xdotool", "key", "F11"], env=env, check=True, timeout=10)
            failure = look(env, game, None, None, source)
            if failure:
                failures.append(f"full screen: {failure}")
            subprocess.run(["xdotool", "key", "Escape"], env=env, check=True, timeout=10)
            game.wait(timeout=15)
        finally:
            if game.poll() is None:
                game.kill()
            game.communicate()
        return failures


def main(program):
    server = xvfb.XServer(*SCREEN)
    if server.display is None:
        print(f"SKIPPED: no X server for the picture test ({server.error})")
        return xvfb.SKIP
    try:
        status = 0
        for renderer, name in ((None, "the window host's own drawing"),
                               ("opengl", "the GPU path")):
            failures = run(program, server, renderer)
            for failure in failures:
                print(f"FAILED ({name}): {failure}")
            if not failures:
                print(f"crisp at 4:3 in every window size and in full screen: {name}")
            status = status or (1 if failures else 0)
        return status
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))

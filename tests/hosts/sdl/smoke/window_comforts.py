# SPDX-License-Identifier: GPL-2.0-or-later
"""The window's comforts in private X servers, each run with a fresh home folder:
- the screenshot key writes PNGs whose pixels are the frame buffer through the palette
  (sdl_picture's picture), two presses in one second giving two files;
- the first window's scale suits screens of 1366 x 768, 1920 x 1080 and 3840 x 2160;
- kwadox2's window title is the boss page's file while the boss page shows;
- a closed window is unmapped at once while the program saves its scores out of sight;
- a key bound on the bindings screen (F1) is still bound in the next run.

Usage: window_comforts.py KWADOX2 SDL_PICTURE"""

import ctypes
import ctypes.util
import os
import signal
import struct
import subprocess
import sys
import time
import zlib

import xvfb
from player_home import PlayerHome

TITLE = "KWADOX2"
SCORE_FILE = "KWADOX2.HST"
# A window closed by the player is gone within this time (measured: a few milliseconds).
UNMAP_LIMIT_S = 0.1
SCREENS = [((1366, 768), 2), ((1920, 1080), 3), ((3840, 2160), 7)]


def png_pixels(path):
    """An 8-bit RGB PNG as (width, height, [0xRRGGBB...])."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                raise ValueError("not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    pixels = [(row[i] << 16) | (row[i + 1] << 8) | row[i + 2]
              for row in rows for i in range(0, stride, 3)]
    return width, height, pixels


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    header = data.split(b"\n", 3)
    body = header[3]
    return [(body[i] << 16) | (body[i + 1] << 8) | body[i + 2] for i in range(0, len(body), 3)]


def window_id(env):
    found = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                           capture_output=True, timeout=10).stdout.split()
    return found[0].decode() if found else None


def window_info(env, window):
    """xwininfo's report of the window as a dict of its lines, empty when it is gone."""
    result = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True,
                            timeout=10)
    info = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        name, _, value = line.strip().partition(":")
        info[name] = value.strip()
    if result.returncode == 0:
        info["title"] = result.stdout.decode(errors="replace").split('"')[1]
    return info


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_X_ERRORS = X_ERROR_HANDLER(lambda display, event: 0)


def time_to_unmap(display_name, window, timeout):
    """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)
    and returns the seconds until it is no longer viewable (or gone), watched through Xlib
    itself, so that the figure holds no process start-ups; None on timeout or without Xlib."""
    name = ctypes.util.find_library("X11")
    if name is None:
        return None
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                          ctypes.POINTER(XWindowAttributes)]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler(IGNORE_X_ERRORS)
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        return None
    try:
        attributes = XWindowAttributes()
        close = XEvent()
        close.xclient.type = CLIENT_MESSAGE
        close.xclient.window = int(window)
        close.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        close.xclient.format = 32
        close.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        asked = time.monotonic()
        xlib.XSendEvent(display, int(window), 0, 0, ctypes.byref(close))
        xlib.XFlush(display)
        while time.monotonic() - asked < timeout:
            shown = xlib.XGetWindowAttributes(display, int(window), ctypes.byref(attributes))
            if not shown or attributes.map_state != IS_VIEWABLE:
                return time.monotonic() - asked
            time.sleep(0.001)
        return None
    finally:
        xlib.XCloseDisplay(display)


def wait_until(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def start(arguments, env, cwd):
    return subprocess.Popen(arguments, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(game):
    if game.poll() is None:
        game.kill()
    return game.communicate()


def check_screenshots(picture_program):
    """F12 twice in sdl_picture: two new PNGs equal to its picture."""
    server = xvfb.XServer()
    if server.display is None:
        return None
    try:
        with PlayerHome() as home:
            env = home.env(server.env())
            env["SDL_AUDIODRIVER"] = "dummy"
            ppm = os.path.join(home.home, "picture.ppm")
            shots = os.path.join(home.home, "shots")
            game = start([picture_program, ppm, shots], env, home.start)
            try:
                if game.stdout.readline().strip() != b"ready":
                    return "sdl_picture did not start"
                if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
                    return "sdl_picture showed no window"
                window = window_id(env)
                subprocess.run(["xdotool", "mousemove", "--window", window, "10", "10"],
                               env=env, check=True, timeout=10)
                subprocess.run(["xdotool", "key", "F12", "F12"], env=env, check=True,
                               timeout=10)
                files = wait_until(lambda: len(os.listdir(shots)) == 2 and os.listdir(shots)
                                   if os.path.isdir(shots) else None, 10)
                if not files:
                    return f"two presses of F12 left {os.listdir(shots) if os.path.isdir(shots) else 'no folder'}"
                title = wait_until(lambda: "screenshot" in window_info(env, window).get(
                    "title", "") and window_info(env, window)["title"], 5)
                if not title:
                    return "the title did not tell where the screenshot went"
                expected = read_ppm(ppm)
                for name in sorted(files):
                    width, height, pixels = png_pixels(os.path.join(shots, name))
                    if (width, height) != (320, 200) or pixels != expected:
                        return f"{name} ({width}x{height}) is not the frame buffer's picture"
                subprocess.run(["xdotool", "key", "Escape"], env=env, check=True, timeout=10)
                game.wait(timeout=15)
            finally:
                finish(game)
        print(f"two screenshots {sorted(files)} hold the picture; the title said {title!r}")
        return None
    finally:
        server.stop()


def check_first_window(program, size, scale, boss_and_close):
    """kwadox2's first window on a screen of `size`; on the first, the boss page's title and
    the close."""
    server = xvfb.XServer(*size)
    if server.display is None:
        return None
    try:
        with PlayerHome() as home:
            env = home.env(server.env())
            env["SDL_AUDIODRIVER"] = "dummy"
            game = start([program], env, home.start)
            try:
                if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
                    return f"{size}: no window appeared"
                window = window_id(env)
                info = window_info(env, window)
                shown = (int(info.get("Width", 0)), int(info.get("Height", 0)))
                if shown != (scale * 320, scale * 240):
                    return f"{size}: the first window is {shown}, not scale {scale}"
                print(f"screen {size[0]}x{size[1]}: first window {shown[0]}x{shown[1]}")
                if boss_and_close:
                    failure = check_boss_and_close(env, game, window, home)
                    if failure:
                        return failure
                else:
                    game.send_signal(signal.SIGTERM)
                    game.wait(timeout=15)
            finally:
                out, err = finish(game)
        return None
    finally:
        server.stop()


def check_boss_and_close(env, game, window, home):
    """Tab in a game shows the boss page; a close then unmaps the window at once."""
    subprocess.run(["xdotool", "mousemove", "--window", window, "100", "100"], env=env,
                   check=True, timeout=10)
    # Any key ends the title, Enter in the menu starts a game, Tab shows the boss page.
    for key in ("space", "Return", "Tab"):
        time.sleep(2)
        subprocess.run(["xdotool", "key", key], env=env, check=True, timeout=10)
    title = wait_until(lambda: "KWADOX2" not in window_info(env, window).get("title", "KWADOX2")
                       and window_info(env, window)["title"], 8)
    if not title:
        return f"the boss page left the title {window_info(env, window).get('title')!r}"
    print(f"boss page title: {title!r}")
    # The audio device is reopened once with the buffer size its first seconds chose, which
    # holds the window's thread for a moment; the close comes after that.
    time.sleep(2)
    took = time_to_unmap(env["DISPLAY"], window, 5)
    if took is None or took > UNMAP_LIMIT_S:
        return f"the window was still shown {took} s after the close request"
    print(f"window unmapped {took * 1000:.0f} ms after the close request")
    status = game.wait(timeout=15)
    score = os.path.join(home.data_folder(), SCORE_FILE)
    if status != 0 or not os.path.exists(score):
        return f"after the close: status {status}, score file saved: {os.path.exists(score)}"
    return None


def check_bindings_screen(program):
    """F1, rotate (the third action) bound to W, Esc; the next run's --bind has it."""
    server = xvfb.XServer()
    if server.display is None:
        return None
    try:
        with PlayerHome() as home:
            env = home.env(server.env())
            env["SDL_AUDIODRIVER"] = "dummy"
            game = start([program], env, home.start)
            try:
                if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
                    return "no window for the bindings screen"
                window = window_id(env)
                subprocess.run(["xdotool", "mousemove", "--window", window, "100", "100"],
                               env=env, check=True, timeout=10)
                for key in ("F1", "Down", "Down", "Return", "w", "Escape"):
                    subprocess.run(["xdotool", "key", key], env=env, check=True, timeout=10)
                    time.sleep(0.2)
                conf = os.path.join(home.home, ".config", "kwadox2", "bindings.conf")
                if not wait_until(lambda: os.path.exists(conf), 5):
                    return "closing the bindings screen wrote no bindings.conf"
                game.send_signal(signal.SIGTERM)
                game.wait(timeout=15)
            finally:
                finish(game)
            listed = subprocess.run([program, "--bind"], env=env, capture_output=True,
                                    text=True, timeout=30).stdout
        if "rotate = W, Pad dpup" not in listed.splitlines():
            return f"the next run's bindings do not bind rotate to W:\n{listed}"
        print("rotate bound to W on the bindings screen, and so in the next run")
        return None
    finally:
        server.stop()


def main(program, picture_program):
    if xvfb.shutil.which("xdotool") is None or xvfb.shutil.which("Xvfb") is None:
        print("SKIPPED: the window comforts need Xvfb and xdotool")
        return xvfb.SKIP
    failures = []
    for failure in (check_screenshots(picture_program), check_bindings_screen(program)):
        if failure:
            failures.append(failure)
    for index, (size, scale) in enumerate(SCREENS):
        failure = check_first_window(program, size, scale, index == 0)
        if failure:
            failures.append(failure)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))

# SPDX-License-Identifier: GPL-2.0-or-later
"""A private X server (Xvfb) for tests that open a real window."""

import os
import shutil
import struct
import subprocess
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests


class XServer:
    """Starts Xvfb on a free display number; `display` is ":N", or None if it failed."""

    def __init__(self, width=1280, height=1024):
        self.display = None
        self.process = None
        self.error = ""
        # The clients' home, empty: no test reads or writes the player's own settings or scores.
        self._home = tempfile.TemporaryDirectory(prefix="kx-home-")
        if shutil.which("Xvfb") is None:
            self.error = "Xvfb is not installed"
            return
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except OSError as error:
            self.error = f"Xvfb could not be started: {error}"
            return
        finally:
            os.close(write_end)
        number = self._read_display_number(read_end, timeout=15)
        os.close(read_end)
        if number is None:
            self.error = "Xvfb did not report a display: " + self._stderr()
            self.stop()
            return
        self.display = ":" + number

    def _read_display_number(self, fd, timeout):
        deadline = time.monotonic() + timeout
        text = b""
        os.set_blocking(fd, False)
        while time.monotonic() < deadline:
            try:
                chunk = os.read(fd, 64)
            except BlockingIOError:
                chunk = None
            if chunk:
                text += chunk
                if text.endswith(b"\n"):
                    return text.decode().strip()
            elif chunk == b"" or self.process.poll() is not None:
                return None
            time.sleep(0.05)
        return None

    def _stderr(self):
        if self.process is None or self.process.poll() is None:
            return ""
        return self.process.stderr.read().decode(errors="replace").strip()

    def env(self):
        """The environment for a client of this server (and no other display), with a home of
        its own and no XDG folders."""
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY", "XDG_DATA_HOME",
                     "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["HOME"] = self._home.name
        return env

    def stop(self):
        self._home.cleanup()
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def window_exists(env, name):
    result = subprocess.run(["xwininfo", "-name", name], env=env, capture_output=True,
                            timeout=10)
    return result.returncode == 0


def wait_for_window(env, name, process, timeout):
    """True once a window called `name` exists; False on timeout or if `process` ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        if window_exists(env, name):
            return True
        time.sleep(0.1)
    return False


def capture(env, name):
    """The window's picture as (width, height, pixels), pixels 0xRRGGBB row by row, or None."""
    result = subprocess.run(["xwd", "-silent", "-name", name], env=env, capture_output=True,
                            timeout=20)
    if result.returncode != 0:
        return None
    return read_xwd(result.stdout)


def screenshot(env, name):
    """The window's picture as (width, height, set of distinct RGB colours), or None."""
    shot = capture(env, name)
    if shot is None:
        return None
    width, height, pixels = shot
    return width, height, set(pixels)


class XwdPicture:
    """An XWD (X window dump) of a 24/32-bit TrueColor window, read pixel by pixel."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, version = fields[0], fields[1]
        if version != 7:
            raise ValueError(f"unexpected XWD version {version}")
        self.width, self.height = fields[4], fields[5]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
        colour_count = fields[19]
        if bits_per_pixel != 32 or (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError(f"unexpected {bits_per_pixel}-bit pixels")
        self.start = header_size + 12 * colour_count
        self.order = "<" if byte_order == 0 else ">"
        if len(data) < self.start + self.height * self.bytes_per_line:
            raise ValueError("the dump is cut short")
        self.data = data

    def pixel(self, x, y):
        """The pixel at (x, y) as 0xRRGGBB."""
        (pixel,) = struct.unpack_from(self.order + "I", self.data,
                                      self.start + y * self.bytes_per_line + 4 * x)
        return pixel & 0xFFFFFF

    def row(self, y):
        at = self.start + y * self.bytes_per_line
        return [pixel & 0xFFFFFF for (pixel,) in
                struct.iter_unpack(self.order + "I", self.data[at:at + 4 * self.width])]


def dump_window(env, window):
    """The picture of the window with X id `window`, or None."""
    result = subprocess.run(["xwd", "-silent", "-id", window], env=env, capture_output=True,
                            timeout=20)
    try:
        return XwdPicture(result.stdout) if result.returncode == 0 else None
    except (ValueError, struct.error):
        return None


def read_xwd(data):
    """Reads an XWD (X window dump) of a 24/32-bit TrueColor window: (width, height, pixels)."""
    picture = XwdPicture(data)
    pixels = []
    for y in range(picture.height):
        pixels.extend(picture.row(y))
    return picture.width, picture.height, pixels


def run_with_xdotool(what, test):
    """test(server) in a private X server: its status, or SKIP when there is no X server or
    no xdotool to drive the window (`what` says what the test needed them for)."""
    if shutil.which("xdotool") is None:
        print(f"SKIPPED: {what} needs xdotool")
        return SKIP
    server = XServer()
    if server.display is None:
        print(f"SKIPPED: no X server for {what} ({server.error})")
        return SKIP
    try:
        return test(server)
    finally:
        server.stop()

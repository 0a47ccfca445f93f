"""A score file kwadox2 cannot read (here a FIFO in its place) is named on standard error
and in the window's title, and the program neither hangs on it nor replaces it."""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import xvfb

NOTE = "KWADOX2 - cannot read KWADOX2.HST: not a regular file"


def title_shown(env, game, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "^" + NOTE], env=env,
                               capture_output=True, timeout=10)
        if found.returncode == 0:
            return True
        time.sleep(0.2)
    return False


def main(program):
    server = xvfb.XServer()
    if server.display is None:
        print(f"SKIPPED: no X server for the window test ({server.error})")
        return xvfb.SKIP
    if shutil.which("xdotool") is None:
        print("SKIPPED: reading the window's title needs xdotool")
        return xvfb.SKIP
    env = server.env()
    env["SDL_AUDIODRIVER"] = "dummy"
    failure = None
    try:
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "KWADOX2.HST")
            os.mkfifo(fifo)
            game = subprocess.Popen([program, "--dir", folder], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
            try:
                if not title_shown(env, game, timeout=20):
                    failure = f"no window titled '{NOTE}...' appeared"
                game.send_signal(signal.SIGTERM)
                status = game.wait(timeout=12)
                if failure is None and status != 0:
                    failure = f"the program ended with status {status}"
                if failure is None and not stat.S_ISFIFO(os.lstat(fifo).st_mode):
                    failure = "the FIFO was replaced"
            except subprocess.TimeoutExpired:
                failure = "the program did not end within 12 s"
            finally:
                if game.poll() is None:
                    game.kill()
                out, err = game.communicate()
    finally:
        server.stop()
    text = err.decode(errors="replace")
    if failure is None and "kwadox2: KWADOX2.HST not saved: not a regular file" not in text:
        failure = "standard error does not say why the file was not saved"
    if failure:
        print("FAILED:", failure)
        print("stdout:", out.decode(errors="replace"))
        print("stderr:", text)
        return 1
    print("the file problem was shown in the title and on standard error")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))

# SPDX-License-Identifier: GPL-2.0-or-later
"""The SDL program's costs under a private X server, with SDL's dummy audio device (whose
callback pulls the mixer in real time, as a sound card would) unless a job says otherwise:

- bench_sdl_idle: a program that only waits, with the timer at 18.2 Hz and at 840 Hz;
- the game's processor time (share of one core, median of --runs runs of --seconds each) in
  its menu with music, in a Kill game with pieces falling, in its menu without an audio
  driver; its resident memory in the menu;
- key press to changed pixel (an XTest key, the menu's name field read back until it changes);
- a sound effect's DSP command to the audio device, once the device's buffer size has been
  chosen: on the free machine, with every core busy, and through a PulseAudio null sink;
- events too late for the mixer and callbacks after the device ran dry during a long run of
  the game's menu with every core kept busy, with the dummy driver and (where PulseAudio is
  installed) through a PulseAudio null sink, whose server counts the real underruns;
- a peer program (--peer) idling in the same X server, measured the same way;
- the page's main thread in the menu (when the page test has built the page);
- an hour of machine time at 840 Hz on the headless machine.
"""

import argparse
import contextlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "smoke"))
import xvfb  # noqa: E402

TITLE = "KWADOX2"
# The menu's name field in the 960 x 720 window: screen pixels (7, 139) to (143, 146).
NAME_FIELD = (0, 495, 480, 40)
KEY_TRIALS = 30
# A DOS program for a peer emulator: switches to mode 13h, then waits for keys for ever.
IDLE_COM = bytes([0xB8, 0x13, 0x00, 0xCD, 0x10, 0xB4, 0x00, 0xCD, 0x16, 0xEB, 0xFA])


def processor_seconds(pid):
    """The processor time of every live thread of `pid`, in seconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Program:
    """A program run in the X server, in a folder of its own."""

    def __init__(self, command, env, audio="dummy"):
        self.folder = tempfile.TemporaryDirectory()
        # Settings and scores of this run only, in its own folder.
        env = dict(env, XDG_CONFIG_HOME=self.folder.name, XDG_DATA_HOME=self.folder.name)
        if audio is None:
            env.pop("SDL_AUDIODRIVER", None)
        else:
            env["SDL_AUDIODRIVER"] = audio
        self.env = env
        self.process = subprocess.Popen(command, cwd=self.folder.name, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)

    def keys(self, *keys, pause=0.3):
        for key in keys:
            subprocess.run(["xdotool", "key", key], env=self.env, check=True, timeout=10)
            time.sleep(pause)

    def processor_share(self, seconds):
        start = processor_seconds(self.process.pid)
        time.sleep(seconds)
        return 100 * (processor_seconds(self.process.pid) - start) / seconds

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            _, err = self.process.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
        self.folder.cleanup()
        return err.decode(errors="replace")


def open_game(command, env, audio="dummy"):
    """The game on its menu: the window shown, the pointer over it, the title passed."""
    game = Program(command, env, audio)
    if not xvfb.wait_for_window(env, TITLE, game.process, timeout=20):
        game.stop()
        raise RuntimeError("the game showed no window")
    window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                            capture_output=True, timeout=10).stdout.split()[0].decode()
    subprocess.run(["xdotool", "mousemove", "--window", window, "900", "40"], env=env,
                   check=True, timeout=10)
    time.sleep(3)
    game.keys("space")
    time.sleep(3)
    return game


def menu_job(args, env, audio):
    game = open_game([args.game], env, audio)
    try:
        return game.processor_share(args.seconds), resident_mb(game.process.pid)
    finally:
        game.stop()


def kill_game_job(args, env):
    game = open_game([args.game], env)
    try:
        # Kill is the first mode; ten rows of start height, then Enter starts the game.
        game.keys(*["Up"] * 10, "Return", pause=0.15)
        time.sleep(2)
        return game.processor_share(args.seconds), resident_mb(game.process.pid)
    finally:
        game.stop()


def peer_job(args, env, folder):
    program = os.path.join(folder, "IDLE.COM")
    command = [part.replace("{program}", program).replace("{folder}", folder)
               for part in args.peer.split()]
    peer = Program(command, env)
    try:
        time.sleep(5)
        return peer.processor_share(args.seconds), resident_mb(peer.process.pid)
    finally:
        peer.stop()


def median_of_runs(args, job):
    shares, memory = [], []
    for _ in range(args.runs):
        share, mb = job()
        shares.append(share)
        memory.append(mb)
    return statistics.median(shares), statistics.median(memory)


def run_printing(command, env=None, timeout=600):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout)
    sys.stdout.write(result.stdout.decode(errors="replace"))
    if result.returncode != 0:
        print(f"{command[0]} failed with status {result.returncode}")
        print(result.stderr.decode(errors="replace"))
    sys.stdout.flush()
    return result


def key_latency(args, env):
    game = open_game([args.game], env)
    try:
        x, y, w, h = NAME_FIELD
        run_printing([args.keys, TITLE, str(x), str(y), str(w), str(h), str(KEY_TRIALS)], env)
    finally:
        game.stop()


class PulseServer:
    """A private PulseAudio server with a null sink, which consumes sound at the real rate as
    a sound card does; its debug log names each time a stream ran dry."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.socket = os.path.join(self.folder.name, "native")
        self.log = os.path.join(self.folder.name, "server.log")
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
             "--log-level=debug", f"--log-target=file:{self.log}",
             "--load=module-null-sink sink_name=bench",
             f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=dict(os.environ, PULSE_RUNTIME_PATH=self.folder.name),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(self.socket):
                break
            time.sleep(0.1)

    def env(self, env):
        return dict(env, PULSE_SERVER="unix:" + self.socket)

    def underruns(self):
        with open(self.log, errors="replace") as log:
            return sum(1 for line in log if "nderrun of '" in line)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=15)
        self.folder.cleanup()


@contextlib.contextmanager
def busy_cores():
    """Every core kept busy by a spinning process while the block runs."""
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                for _ in range(os.cpu_count() or 1)]
    try:
        yield
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()


def busy_menu_run(args, env, audio, minutes):
    """The probe's audio report after `minutes` of the menu with music, every core busy."""
    with busy_cores():
        game = open_game([args.probe, "game"], env, audio)
        time.sleep(minutes * 60)
        lines = [line for line in game.stop().splitlines() if line.startswith("audio:")]
        return lines[-1] if lines else "no audio report"


def underruns(args, env):
    """The menu with music under SDL's dummy driver and, where PulseAudio is installed,
    through a PulseAudio null sink, whose server counts the real underruns."""
    print(f"-- {args.underrun_minutes} min of the menu with music, every core busy", flush=True)
    print("SDL dummy driver:", busy_menu_run(args, env, "dummy", args.underrun_minutes),
          flush=True)
    if not shutil.which("pulseaudio") or args.pulse_minutes <= 0:
        return
    print(f"-- {args.pulse_minutes} min of the same through a PulseAudio null sink", flush=True)
    pulse = PulseServer()
    try:
        report = busy_menu_run(args, pulse.env(env), "pulseaudio", args.pulse_minutes)
        print("PulseAudio null sink:", report, flush=True)
        print(f"PulseAudio null sink: the server saw the stream run dry {pulse.underruns()} "
              "times (its start and end included)", flush=True)
    finally:
        pulse.stop()


def web_page(args):
    page = os.path.join(args.web_work, "build", "page")
    modules = os.path.join(args.web_work, "modules")
    chromium = subprocess.run(["sh", "-c", "command -v chromium || command -v chromium-browser"],
                              capture_output=True).stdout.decode().strip()
    if not (os.path.exists(os.path.join(page, "kwadox2.wasm")) and chromium):
        print("page: not built (run the web_page test first) or no Chromium")
        return
    run_printing(["node", args.web_bench, "--page", page, "--modules", modules,
                  "--chromium", chromium])


def print_share(label, share, mb=None, goal=""):
    memory = f", {mb:5.1f} MB resident" if mb is not None else ""
    print(f"{label:<44} {share:5.2f} % of one core{memory}  {goal}", flush=True)


def measure(args, env):
    print("-- a program that only waits", flush=True)
    for audio in ("none", "dummy"):
        print(f"   SDL_AUDIODRIVER={audio}", flush=True)
        run_printing([args.idle], dict(env, SDL_AUDIODRIVER=audio))
    print(f"-- the game (median of {args.runs} runs of {args.seconds} s)", flush=True)
    share, mb = median_of_runs(args, lambda: menu_job(args, env, "dummy"))
    print_share("menu with music:", share, mb, "(goal: 3 %, 45 MB)")
    share, mb = median_of_runs(args, lambda: kill_game_job(args, env))
    print_share("Kill game, height 10, pieces falling:", share, mb, "(goal: 4 %)")
    share, mb = median_of_runs(args, lambda: menu_job(args, env, "none"))
    print_share("menu without an audio driver:", share, mb, "(goal: 1 %)")
    if args.peer:
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "IDLE.COM"), "wb") as program:
                program.write(IDLE_COM)
            share, mb = median_of_runs(args, lambda: peer_job(args, env, folder))
            print_share("peer, idling in mode 13h:", share, mb)
    print("-- latency (goals: 8 ms median key to pixel, 25 ms sound)", flush=True)
    key_latency(args, env)
    run_printing([args.probe, "sound"], dict(env, SDL_AUDIODRIVER="dummy"))
    print("   the same with every core busy:", flush=True)
    with busy_cores():
        run_printing([args.probe, "sound"], dict(env, SDL_AUDIODRIVER="dummy"))
    if shutil.which("pulseaudio"):
        print("   the same through a PulseAudio null sink:", flush=True)
        pulse = PulseServer()
        try:
            run_printing([args.probe, "sound"], dict(pulse.env(env), SDL_AUDIODRIVER="pulseaudio"))
        finally:
            pulse.stop()
    if args.underrun_minutes > 0:
        underruns(args, env)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--idle", required=True, help="bench_sdl_idle")
    parser.add_argument("--game", required=True, help="kwadox2")
    parser.add_argument("--probe", required=True, help="bench_sdl_probe")
    parser.add_argument("--keys", required=True, help="bench_key_latency")
    parser.add_argument("--headless", help="bench_headless")
    parser.add_argument("--web-work", help="the page test's work folder")
    parser.add_argument("--web-bench", help="page_bench.mjs")
    parser.add_argument("--peer", help="a peer's command line; {program} is a DOS program "
                        "that switches to mode 13h and waits, {folder} its folder")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--underrun-minutes", type=float, default=10)
    parser.add_argument("--pulse-minutes", type=float,
                        help="the run through a PulseAudio null sink (default: as long)")
    args = parser.parse_args()
    if args.pulse_minutes is None:
        args.pulse_minutes = args.underrun_minutes
    for name in ("idle", "game", "probe", "keys", "headless", "web_bench"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    server = xvfb.XServer()
    if server.display is None:
        print(f"no X server for the benchmark ({server.error})")
        return 1
    try:
        measure(args, server.env())
    finally:
        server.stop()
    if args.web_work and args.web_bench:
        print("-- the page (goal: 8 %)", flush=True)
        web_page(args)
    if args.headless:
        print("-- an hour of machine time at 840 Hz, headless (goal: 1.5 s)", flush=True)
        run_printing([args.headless, "--benchmark_format=console"])
    return 0


if __name__ == "__main__":
    sys.exit(main())

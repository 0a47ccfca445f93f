"""Runs bench_sdl_idle in a private X server, once without sound and once with SDL's dummy
audio device (whose callback pulls the mixer in real time, as a sound card would); then the
game itself for 10 s on its animated title screen with music, for comparison."""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "smoke"))
import xvfb  # noqa: E402


def run(program, env, label):
    print(f"-- {label}", flush=True)
    result = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=120)
    sys.stdout.write(result.stdout.decode(errors="replace"))
    if result.returncode != 0:
        print(f"bench_sdl_idle failed with status {result.returncode}")
        print(result.stderr.decode(errors="replace"))
    return result.returncode


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_game(game, env, label, seconds=10):
    with tempfile.TemporaryDirectory() as folder:
        env = dict(env, HOME=folder, XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder)
        process = subprocess.Popen([game], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            start = processor_seconds(process.pid)
            time.sleep(seconds)
            used = processor_seconds(process.pid) - start
            print(f"{label:<40} {100 * used / seconds:5.2f} % of one core", flush=True)
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main(program, game):
    server = xvfb.XServer()
    if server.display is None:
        print(f"no X server for the benchmark ({server.error})")
        return 1
    try:
        env = server.env()
        env["SDL_AUDIODRIVER"] = "none"
        status = run(program, env, "no audio device")
        env["SDL_AUDIODRIVER"] = "dummy"
        status = status or run(program, env, "audio callback running (dummy device)")
        if status:
            return status
        print("-- kwadox2 on its title screen", flush=True)
        env["SDL_AUDIODRIVER"] = "none"
        run_game(game, env, "no audio device:")
        env["SDL_AUDIODRIVER"] = "dummy"
        run_game(game, env, "audio callback running (dummy device):")
        return 0
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))

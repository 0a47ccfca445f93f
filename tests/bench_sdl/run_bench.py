"""Runs bench_sdl_idle in a private X server, once without sound and once with SDL's dummy
audio device (whose callback pulls the mixer in real time, as a sound card would)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "sdl"))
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


def main(program):
    server = xvfb.XServer()
    if server.display is None:
        print(f"no X server for the benchmark ({server.error})")
        return 1
    try:
        env = server.env()
        env["SDL_AUDIODRIVER"] = "none"
        status = run(program, env, "no audio device")
        env["SDL_AUDIODRIVER"] = "dummy"
        return status or run(program, env, "audio callback running (dummy device)")
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

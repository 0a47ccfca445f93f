# SPDX-License-Identifier: GPL-2.0-or-later
"""The Debian package: cpack builds it from the build folder; its file list is the install
tree's under /usr (with the copyright file and the changelog for the licence texts), its
control file names the version and its libraries, and lintian (when installed) finds nothing
in it that its overrides do not explain. Unpacked with
dpkg-deb -x (not installed on this machine), its kwadox2 starts under Xvfb with an empty home
from an empty folder, quits with Esc, Esc (past the title, then the menu's quit) and leaves its
scores in ~/.local/share/kwadox2/KWADOX2.HST and nothing in the folder it started from; with
--dir DIR the scores go to DIR."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hosts", "sdl",
                                "smoke"))
import install_layout  # noqa: E402
import xvfb  # noqa: E402
from player_home import PlayerHome  # noqa: E402

SKIP = xvfb.SKIP
TITLE = "KWADOX2"
SCORE_FILE = "KWADOX2.HST"
SCORE_FILE_SIZE = 827


def build_package(cpack, build_folder, work):
    result = subprocess.run([cpack, "-G", "DEB", "-B", work, "--config",
                             os.path.join(build_folder, "CPackConfig.cmake")],
                            capture_output=True, text=True, timeout=300)
    packages = [name for name in os.listdir(work) if name.endswith(".deb")]
    if result.returncode != 0 or len(packages) != 1:
        return None, f"cpack: status {result.returncode}: {result.stdout}{result.stderr}"
    return os.path.join(work, packages[0]), None


def check_control(package, version):
    fields = {}
    control = subprocess.run(["dpkg-deb", "-f", package], capture_output=True, text=True,
                             timeout=30).stdout
    for line in control.splitlines():
        if ":" in line and not line.startswith(" "):
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    failures = []
    if fields.get("Package") != "kwadox2" or fields.get("Version") != version:
        failures.append(f"control: package {fields.get('Package')} {fields.get('Version')}")
    if "libsdl2" not in fields.get("Depends", "") or fields.get("Section") != "games":
        failures.append(f"control: Depends {fields.get('Depends')!r}, "
                        f"Section {fields.get('Section')!r}")
    return failures


def listed_files(package):
    listing = subprocess.run(["dpkg-deb", "-c", package], capture_output=True, text=True,
                             timeout=30).stdout
    files = set()
    for line in listing.splitlines():
        path = line.split()[-1]
        if not path.endswith("/"):
            files.add(os.path.normpath(path))
    return files


def play_and_quit(program, home, env, arguments):
    """Starts the game, presses Esc on the title and Esc in the menu; the failure or None."""
    game = subprocess.Popen([program, *arguments], cwd=home.start, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
            return f"no window appeared (status {game.poll()}, {game.stderr.read()!r})"
        window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                                capture_output=True, timeout=10).stdout.split()[0].decode()
        subprocess.run(["xdotool", "mousemove", "--window", window, "480", "360"], env=env,
                       check=True, timeout=10)
        for _ in range(2):
            time.sleep(2.5)
            subprocess.run(["xdotool", "key", "Escape"], env=env, check=True, timeout=10)
        try:
            status = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            return "the game did not end after Esc on the title and Esc in the menu"
        out = game.stdout.read()
        if status != 0 or b"Thank you for playing KWADOX2" not in out:
            return f"status {status}, report {out[:80]!r}"
        return None
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def check_scores(folder, home):
    path = os.path.join(folder, SCORE_FILE)
    if not os.path.isfile(path) or os.path.getsize(path) != SCORE_FILE_SIZE:
        return f"no {SCORE_FILE} of {SCORE_FILE_SIZE} bytes in {folder}"
    if os.listdir(home.start):
        return f"files in the start folder: {os.listdir(home.start)}"
    return None


def run_unpacked(program, server):
    failures = []
    with PlayerHome() as home:
        env = home.env(server.env())
        env["SDL_AUDIODRIVER"] = "dummy"
        failure = play_and_quit(program, home, env, []) or check_scores(home.data_folder(), home)
        if failure:
            failures.append(f"kwadox2: {failure}")
    with PlayerHome() as home:
        env = home.env(server.env())
        env["SDL_AUDIODRIVER"] = "dummy"
        chosen = os.path.join(home.home, "chosen")
        os.mkdir(chosen)
        failure = (play_and_quit(program, home, env, ["--dir", chosen]) or
                   check_scores(chosen, home))
        if failure is None and os.path.exists(home.data_folder()):
            failure = "the data folder was made although --dir named another"
        if failure:
            failures.append(f"kwadox2 --dir: {failure}")
    return failures


def lintian_findings(package):
    """lintian's tags for the package, all of them (-I -E --pedantic), that no shipped override
    covers; an empty list when lintian is not installed."""
    if shutil.which("lintian") is None:
        print("note: lintian is not installed, so the package is not linted "
              "(tools/install-deps.sh test adds it)")
        return []
    result = subprocess.run(["lintian", "-I", "-E", "--pedantic", "--no-cfg", package],
                            capture_output=True, text=True, timeout=240)
    tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:",
                                                                         "P:", "X:")]
    if result.returncode not in (0, 2) and not tags:
        tags.append(f"lintian: status {result.returncode}: {result.stderr.strip()}")
    return [f"lintian: {tag}" for tag in tags]


def check(cpack, build_folder, app_id, package_version, server):
    version = package_version.split("-")[0]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        package, failure = build_package(cpack, build_folder, work)
        if failure:
            print("FAILED:", failure)
            return 1
        failures += check_control(package, package_version)
        failures += lintian_findings(package)
        expected = {os.path.join("usr", f)
                    for f in install_layout.expected_files(app_id, debian=True)}
        listed = listed_files(package)
        if listed != expected:
            failures.append(f"package: missing {sorted(expected - listed)}, "
                            f"unexpected {sorted(listed - expected)}")
        unpacked = os.path.join(work, "unpacked")
        subprocess.run(["dpkg-deb", "-x", package, unpacked], check=True, timeout=60)
        failures += install_layout.check_files(os.path.join(unpacked, "usr"), app_id,
                                               debian=True)
        program = os.path.join(unpacked, "usr", "games", "kwadox2")
        shown = subprocess.run([program, "--version"], capture_output=True, text=True,
                               timeout=30).stdout
        if shown != f"kwadox2 {version}\n":
            failures.append(f"the unpacked kwadox2 --version says {shown!r}")
        failures += run_unpacked(program, server)
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the Debian package holds the install tree, and its game runs and keeps its scores")
    return 1 if failures else 0


def main(*arguments):
    for tool in ("dpkg-deb", "dpkg-shlibdeps", *install_layout.TOOLS):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed (tools/install-deps.sh test adds it)")
            return SKIP
    return xvfb.run_with_xdotool("playing the unpacked package",
                                 lambda server: check(*arguments, server))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))

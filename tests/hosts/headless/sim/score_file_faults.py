# SPDX-License-Identifier: GPL-2.0-or-later
"""kwadox2-sim plays a game and quits while its score file is something other than a plain
file it may replace: a FIFO, a planted link where a new file might go, a link to a file
elsewhere, a file it may not read, a folder it may not write or not list, a full file
system. Each run must end on its own with status 0; the old file keeps its bytes wherever
the save cannot be made, and standard error says which file and why."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

SCORE_FILE = "KWADOX2.HST"
SIZE = 827
NAME_OFFSET = 3
NAME_SIZE = 40
TIMEOUT = 120  # the script's machine time is a fraction of a second of real time
NOBODY = 65534
KILL_ROWS_OFFSET = 47
ROW_SIZE = 52
SAVES_PER_RUN = 2

# The loaded name erased and a new one typed in the menu, a Kill game played for 20 s (it
# makes the table, so it is saved), its end and the high scores, then quit (saved again).
SCRIPT = """seed 77
wait 1300 ms
key Space
wait 1200 ms
{erase}type "{name}"
key Enter
wait 20000 ms
key Esc
wait 1500 ms
key Space
wait 1500 ms
key Space
wait 1500 ms
key Esc
wait 4000 ms
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def text_at(data, offset):
    return data[offset:offset + NAME_SIZE].split(b"\0")[0].decode()


def player_name(data):
    return text_at(data, NAME_OFFSET)


def kill_names(data):
    return [text_at(data, KILL_ROWS_OFFSET + ROW_SIZE * row) for row in range(5)]


def script_text(name):
    return SCRIPT.format(name=name, erase="key Backspace\n" * 12)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def as_nobody():
    """The command prefix that drops to an unprivileged user, or None when impossible."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv") is None:
        return None
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def run_sim(sim, folder, name, prefix=(), use_dir=False):
    script = os.path.join(folder, "..", f"script-{name}.txt")
    with open(script, "w") as f:
        f.write(script_text(name))
    os.chmod(script, 0o644)
    # With --dir the program starts in the folder above, and opens the folder itself.
    command = [*prefix, sim, *(["--dir", folder] if use_dir else []), os.path.abspath(script)]
    try:
        result = subprocess.run(command, cwd=os.path.dirname(folder) if use_dir else folder,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"kwadox2-sim did not end within {TIMEOUT} s")
    err = result.stderr.decode(errors="replace")
    check(result.returncode == 0, f"status {result.returncode}; stderr: {err}")
    return err


def make_valid_file(sim, folder, name):
    run_sim(sim, folder, name)
    data = read(os.path.join(folder, SCORE_FILE))
    check(len(data) == SIZE and player_name(data) == name, "the first run saved no valid file")
    return data


def case_fifo(sim, folder):
    os.mkfifo(os.path.join(folder, SCORE_FILE))
    err = run_sim(sim, folder, "Fifo")
    check(stat.S_ISFIFO(os.lstat(os.path.join(folder, SCORE_FILE)).st_mode),
          "the FIFO was replaced")
    check(f"{SCORE_FILE} not saved: not a regular file" in err, f"stderr: {err}")


def case_planted_link(sim, folder):
    victim = os.path.join(folder, "..", "victim")
    with open(victim, "wb") as f:
        f.write(b"not yours")
    os.symlink(victim, os.path.join(folder, "KWADOX2.NEW"))
    run_sim(sim, folder, "Planted")
    check(read(victim) == b"not yours", "the planted link's target was written")
    check(player_name(read(os.path.join(folder, SCORE_FILE))) == "Planted", "nothing saved")


def case_linked_file(sim, folder):
    make_valid_file(sim, folder, "First")
    synced = os.path.join(folder, "..", "synced")
    os.mkdir(synced)
    target = os.path.join(synced, "kwadox2.hst")
    os.rename(os.path.join(folder, SCORE_FILE), target)
    os.symlink(os.path.relpath(target, folder), os.path.join(folder, SCORE_FILE))
    run_sim(sim, folder, "Second")
    check(os.path.islink(os.path.join(folder, SCORE_FILE)), "the link was replaced")
    data = read(target)
    check(len(data) == SIZE and player_name(data) == "Second" and "Second" in kill_names(data),
          "the link's target does not hold the new result")
    left = [name for name in os.listdir(synced) if not name.endswith(".lock")]
    check(left == ["kwadox2.hst"], f"left beside the target: {left}")


def give_to_nobody(folder):
    if os.geteuid() == 0:
        for path in [folder, *(os.path.join(folder, n) for n in os.listdir(folder))]:
            os.chown(path, NOBODY, NOBODY, follow_symlinks=False)


NO_USER = "SKIPPED: running as root without setpriv to drop to another user"


def run_with_mode(sim, folder, path, mode, name, use_dir=False, give=True):
    """Saves a valid file, gives `path` (the score file or its folder) `mode` and runs as an
    unprivileged user (the files are that user's when `give`): the old file's bytes and
    standard error, or None without such a user."""
    prefix = as_nobody()
    if prefix is None:
        return None
    old = make_valid_file(sim, folder, "Kept")
    if give:
        give_to_nobody(folder)
    before = stat.S_IMODE(os.stat(path).st_mode)
    os.chmod(path, mode)
    try:
        err = run_sim(sim, folder, name, prefix, use_dir)
    finally:
        os.chmod(path, before)
    return old, err


def case_unreadable(sim, folder):
    outcome = run_with_mode(sim, folder, os.path.join(folder, SCORE_FILE), 0, "Lost")
    if outcome is None:
        return NO_USER
    old, err = outcome
    check(read(os.path.join(folder, SCORE_FILE)) == old, "the unreadable file was changed")
    check(f"cannot read {SCORE_FILE}: Permission denied" in err, f"stderr: {err}")
    check(f"{SCORE_FILE} not saved: Permission denied" in err, f"stderr: {err}")


def case_read_only_folder(sim, folder):
    outcome = run_with_mode(sim, folder, folder, 0o555, "Lost")
    if outcome is None:
        return NO_USER
    old, err = outcome
    check(read(os.path.join(folder, SCORE_FILE)) == old, "the old file was changed")
    check(f"{SCORE_FILE} not saved: Permission denied" in err, f"stderr: {err}")
    check(err.count("not saved") == SAVES_PER_RUN, f"not told once for each save: {err}")


def case_folder_not_listable(sim, folder):
    """A folder the player may write in but not list: the save is made, and nothing says it
    was not (only flushing the folder after the rename would need to list it)."""
    outcome = run_with_mode(sim, folder, folder, 0o333, "Saved")
    if outcome is None:
        return NO_USER
    data = read(os.path.join(folder, SCORE_FILE))
    check(player_name(data) == "Saved" and "Saved" in kill_names(data), "the result was not saved")
    check("not saved" not in outcome[1], f"a save that was made was told as failed: {outcome[1]}")


def case_dir_not_listable(sim, folder):
    """--dir names a folder the player may write in and enter but not list: saved."""
    outcome = run_with_mode(sim, folder, folder, 0o333, "Saved", use_dir=True)
    if outcome is None:
        return NO_USER
    data = read(os.path.join(folder, SCORE_FILE))
    check(player_name(data) == "Saved" and "Saved" in kill_names(data), "the result was not saved")
    check("not saved" not in outcome[1] and "cannot" not in outcome[1], f"stderr: {outcome[1]}")


def case_dir_of_another_user(sim, folder):
    """--dir names another user's folder of mode 700: the reason is that, for read and save."""
    outcome = run_with_mode(sim, folder, folder, 0o700, "Lost", use_dir=True, give=False)
    if outcome is None:
        return NO_USER
    err = outcome[1]
    check(f"cannot read {SCORE_FILE}: Permission denied" in err, f"stderr: {err}")
    check(f"{SCORE_FILE} not saved: Permission denied" in err, f"stderr: {err}")
    check("Bad file descriptor" not in err, f"stderr: {err}")


def case_full_file_system(sim, folder):
    """A two-page file system: the old file takes one page and a filler the other."""
    if shutil.which("unshare") is None:
        return "SKIPPED: no unshare for a private file system"
    make_valid_file(sim, folder, "Kept")
    shutil.copy(os.path.join(folder, SCORE_FILE), os.path.join(folder, "..", "old.hst"))
    script = os.path.join(folder, "..", "script-Lost.txt")
    with open(script, "w") as f:
        f.write(script_text("Lost"))
    shell = ('mount -t tmpfs -o size=8k tmpfs "$1" && cp "$2" "$1/KWADOX2.HST" && '
             '{ head -c 8192 /dev/zero > "$1/filler" 2>/dev/null; cd "$1"; } && '
             '{ "$3" "$4"; status=$?; } && '
             '{ cmp -s KWADOX2.HST "$2" || { echo "the old file was changed" >&2; exit 3; }; } && '
             'exit "$status"')
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True)
    if probe.returncode != 0:
        return "SKIPPED: no private mount namespace here (" + probe.stderr.decode().strip() + ")"
    result = subprocess.run(
        ["unshare", "-rm", "sh", "-c", shell, "sh", folder, os.path.join(folder, "..", "old.hst"),
         sim, os.path.abspath(script)],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    err = result.stderr.decode(errors="replace")
    check(result.returncode == 0, f"status {result.returncode}; stderr: {err}")
    check(f"{SCORE_FILE} not saved: No space left on device" in err, f"stderr: {err}")
    check(err.count("not saved") == SAVES_PER_RUN, f"not told once for each save: {err}")


CASES = [case_fifo, case_planted_link, case_linked_file, case_unreadable,
         case_read_only_folder, case_folder_not_listable, case_dir_not_listable,
         case_dir_of_another_user, case_full_file_system]


def main(sim):
    failures = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as top:
            os.chmod(top, 0o755)
            folder = os.path.join(top, "game")
            os.mkdir(folder)
            try:
                note = case(sim, folder)
                print(f"{case.__name__}: {note or 'ok'}")
            except Failure as failure:
                print(f"{case.__name__}: FAILED: {failure}")
                failures += 1
            finally:
                if os.path.isdir(folder):
                    os.chmod(folder, 0o755)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))

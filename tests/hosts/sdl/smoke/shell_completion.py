# SPDX-License-Identifier: GPL-2.0-or-later
"""The programs' shell completion (--completion SHELL): bash finds it once sourced and completes
an option's beginning, a folder for --dir and the shells for --completion; zsh and fish read
their scripts and (fish) complete with them. A shell that is not installed is SKIPPED.

Usage: shell_completion.py KWADOX2 KWADOX2_SIM"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def script(program, shell):
    return subprocess.run([program, "--completion", shell], capture_output=True, text=True,
                          check=True, timeout=30).stdout


def bash_completions(path, name, words, cwd):
    """What bash's completion function for `name` offers for the command line `words`."""
    line = " ".join(f"'{word}'" for word in words)
    code = (f"source '{path}'; complete -p {name} >/dev/null || exit 3; "
            f"COMP_WORDS=({line}); COMP_CWORD={len(words) - 1}; "
            f"$(complete -p {name} | sed -e 's/.*-F \\([^ ]*\\) .*/\\1/'); "
            "printf '%s\\n' \"${COMPREPLY[@]}\"")
    result = subprocess.run(["bash", "--norc", "-c", code], capture_output=True, text=True,
                            cwd=cwd, timeout=30)
    if result.returncode != 0:
        return None
    return sorted(word for word in result.stdout.splitlines() if word)


def check_bash(programs, folder):
    failures = []
    os.mkdir(os.path.join(folder, "scores"))
    open(os.path.join(folder, "script.txt"), "w").close()
    cases = [
        ("kwadox2", ["kwadox2", "--sc"], ["--scale"]),
        ("kwadox2", ["kwadox2", "--no-m"], ["--no-mouse", "--no-music"]),
        ("kwadox2", ["kwadox2", "--dir", "sc"], ["scores"]),
        ("kwadox2", ["kwadox2", "--completion", "f"], ["fish"]),
        ("kwadox2-sim", ["kwadox2-sim", "--ve"], ["--verify", "--version"]),
        ("kwadox2-sim", ["kwadox2-sim", "scr"], ["script.txt"]),
    ]
    for name, words, expected in cases:
        path = os.path.join(folder, name + ".bash")
        with open(path, "w") as file:
            file.write(script(programs[name], "bash"))
        found = bash_completions(path, name, words, folder)
        if found != expected:
            failures.append(f"bash: {' '.join(words)} completes to {found}, not {expected}")
    if not failures:
        print("bash: complete -p finds both programs; --sc completes to --scale")
    return failures


def check_zsh(programs, folder):
    if shutil.which("zsh") is None:
        print("SKIPPED: zsh is not installed")
        return []
    failures = []
    for name, program in programs.items():
        path = os.path.join(folder, "_" + name)
        with open(path, "w") as file:
            file.write(script(program, "zsh"))
        result = subprocess.run(["zsh", "-n", path], capture_output=True, text=True, timeout=30)
        if result.returncode != 0 or not open(path).readline().startswith("#compdef " + name):
            failures.append(f"zsh: the script of {name} does not parse: {result.stderr}")
    if not failures:
        print("zsh: both scripts parse")
    return failures


def check_fish(programs, folder):
    if shutil.which("fish") is None:
        print("SKIPPED: fish is not installed")
        return []
    path = os.path.join(folder, "kwadox2.fish")
    with open(path, "w") as file:
        file.write(script(programs["kwadox2"], "fish"))
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"))
    result = subprocess.run(["fish", "--no-config", "-c",
                             f"source '{path}'; complete -C 'kwadox2 --sc'"],
                            capture_output=True, text=True, env=env, timeout=30)
    offered = sorted(line.split("\t")[0] for line in result.stdout.splitlines())
    if offered != ["--scale"]:
        return [f"fish: 'kwadox2 --sc' completes to {offered} ({result.stderr.strip()})"]
    print("fish: --sc completes to --scale")
    return []


def main(kwadox2, sim):
    programs = {"kwadox2": kwadox2, "kwadox2-sim": sim}
    with tempfile.TemporaryDirectory() as folder:
        failures = check_bash(programs, folder) + check_zsh(programs, folder) + \
            check_fish(programs, folder)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))

# SPDX-License-Identifier: GPL-2.0-or-later
"""What an installed KWADOX2 holds: the files below the prefix, and the checks a desktop's own
tools make of them."""

import os
import shutil
import struct
import subprocess

ICON_SIZES = (16, 32, 48, 64, 128, 256)
PROGRAMS = ("games/kwadox2", "games/kwadox2-sim", "games/kwadox2-league")
TOOLS = ("desktop-file-validate", "appstreamcli", "man", "mandoc")
# The licence texts an install tree holds; the Debian package has its copyright file and its
# changelog instead, and its lintian overrides.
LICENCES = {"share/doc/kwadox2/COPYING", "share/doc/kwadox2/COPYING.nuked-opl"}
DEBIAN_FILES = {"share/doc/kwadox2/copyright", "share/doc/kwadox2/changelog.Debian.gz",
                "share/lintian/overrides/kwadox2"}


def expected_files(app_id, debian=False):
    """The files below the prefix, as relative paths: those of an install tree, or of the
    Debian package."""
    files = {
        *PROGRAMS,
        f"share/applications/{app_id}.desktop",
        f"share/metainfo/{app_id}.metainfo.xml",
        "share/man/man6/kwadox2.6.gz",
        "share/man/man6/kwadox2-sim.6.gz",
        "share/man/man6/kwadox2-league.6.gz",
        "share/doc/kwadox2/README.md",
        "share/doc/kwadox2/changelog.gz",
    }
    files |= {f"share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in ICON_SIZES}
    for program in ("kwadox2", "kwadox2-sim", "kwadox2-league"):
        files |= {f"share/bash-completion/completions/{program}",
                  f"share/zsh/vendor-completions/_{program}",
                  f"share/fish/vendor_completions.d/{program}.fish"}
    return files | (DEBIAN_FILES if debian else LICENCES)


def files_below(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def run(arguments, env=None):
    return subprocess.run(arguments, capture_output=True, text=True, timeout=60, env=env)


def check_files(prefix, app_id, debian=False):
    """The failures of an install tree (or an unpacked Debian package) at `prefix` (an empty
    list when it is right)."""
    failures = []
    expected = expected_files(app_id, debian)
    found = files_below(prefix)
    if found != expected:
        failures.append(f"missing {sorted(expected - found)}, unexpected {sorted(found - expected)}")
        return failures
    for program in PROGRAMS:
        if not os.access(os.path.join(prefix, program), os.X_OK):
            failures.append(f"{program} is not executable")
    for size in ICON_SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png")
        if png_size(path) != (size, size):
            failures.append(f"the {size} px icon is {png_size(path)}")
    desktop = run(["desktop-file-validate",
                   os.path.join(prefix, f"share/applications/{app_id}.desktop")])
    if desktop.returncode != 0 or desktop.stdout.strip():
        failures.append(f"desktop-file-validate: {desktop.stdout}{desktop.stderr}")
    metainfo = run(["appstreamcli", "validate", "--pedantic", "--no-net",
                    os.path.join(prefix, f"share/metainfo/{app_id}.metainfo.xml")])
    if metainfo.returncode != 0:
        failures.append(f"appstreamcli validate: {metainfo.stdout}{metainfo.stderr}")
    for page, title in (("kwadox2", "KWADOX2(6)"), ("kwadox2-sim", "KWADOX2-SIM(6)"),
                        ("kwadox2-league", "KWADOX2-LEAGUE(6)")):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        shown = run(["man", "-l", "--warnings=all",
                     os.path.join(prefix, f"share/man/man6/{page}.6.gz")], env=env)
        text = shown.stdout
        if shown.returncode != 0 or shown.stderr or not text.startswith(title) or \
                "OPTIONS" not in text or "--help" not in text:
            failures.append(f"man -l {page}: status {shown.returncode}, {shown.stderr!r}")
        failures += mandoc_lint(os.path.join(prefix, f"share/man/man6/{page}.6.gz"))
    return failures


def mandoc_lint(page):
    """mandoc's complaints about a manual page, style notes aside."""
    checked = run(["mandoc", "-Tlint", "-W", "warning", page])
    if checked.returncode != 0 or checked.stdout.strip() or checked.stderr.strip():
        return [f"mandoc -Tlint {os.path.basename(page)}: {checked.stdout}{checked.stderr}"]
    return []

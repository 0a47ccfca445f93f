# SPDX-License-Identifier: GPL-2.0-or-later
"""`cmake --install` with a prefix of its own under DESTDIR puts exactly the expected files
there, and the desktop entry, the AppStream metadata and both manual pages pass the desktop's
own checks."""

import os
import subprocess
import sys
import tempfile

import install_layout

SKIP = 77


def main(cmake, build_folder, app_id):
    missing = install_layout.missing_tools()
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed (tools/install-deps.sh test adds them)")
        return SKIP
    with tempfile.TemporaryDirectory() as destdir:
        prefix = "/opt/games/kwadox2"
        env = dict(os.environ, DESTDIR=destdir)
        result = subprocess.run([cmake, "--install", build_folder, "--prefix", prefix],
                                env=env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            print("FAILED: cmake --install:", result.stdout, result.stderr)
            return 1
        outside = install_layout.files_below(destdir) - {
            os.path.join(prefix.lstrip("/"), f)
            for f in install_layout.files_below(destdir + prefix)}
        failures = install_layout.check_files(destdir + prefix, app_id)
        if outside:
            failures.append(f"files outside the prefix: {sorted(outside)}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the install tree holds the expected files, and they pass the desktop's checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window program built with ThreadSanitizer (build-tsan/), run in a private X server
# through the scripted window runs: shown, played, closed, hung up. Any report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)" --target kwadox2
export TSAN_OPTIONS="halt_on_error=1:exitcode=66"
for run in window_smoke hangup; do
  python3 "tests/hosts/sdl/smoke/$run.py" build-tsan/kwadox2
done

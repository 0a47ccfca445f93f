#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds everything with warnings as errors (the preset "test", in build/) and runs every
# test, the style, package, desktop entry, metadata, manual page and licence header checks
# among them, then the tests that need no window built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the window program built with ThreadSanitizer in its window
# (only that program is built a third time).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
# Every test runs with a home of its own and no XDG folders: nothing of the player's is read
# or written, whatever service a test starts.
HOME=$(mktemp -d -t kx-test-home-XXXXXX)
export HOME
trap 'rm -rf "$HOME"' EXIT
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
cmake --preset test
cmake --build --preset test -j"$(nproc)"
ctest --preset test -j"$(nproc)"
tools/run-asan-headless.sh
tools/run-tsan-window.sh

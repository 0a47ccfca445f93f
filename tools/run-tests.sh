#!/usr/bin/env bash
# Builds everything and runs every test, then the window program built with ThreadSanitizer
# in its window (only that program is built a second time).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
tools/run-tsan-window.sh

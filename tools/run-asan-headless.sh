#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every test that needs no window (ctest label "window"), built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the preset "asan", in build-asan/): any finding fails it. The
# style checks read the sources alone and have run in the test build already.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)" --label-exclude window --exclude-regex '^(format|tidy)_holds$'

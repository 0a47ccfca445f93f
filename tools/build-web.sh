#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the game as a web page into build-web/page: index.html with the program (kwadox2.js,
# kwadox2.wasm), ready for any static web server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh web
emcmake cmake --preset web
cmake --build --preset web -j"$(nproc)"
echo "The page is in build-web/page; to play it here: python3 -m http.server -d build-web/page"

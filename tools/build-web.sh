#!/usr/bin/env bash
# Builds the game as a web page into build-web/page: index.html with the program (kwadox2.js,
# kwadox2.wasm), ready for any static web server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release
cmake --build build-web -j"$(nproc)" --target page
echo "The page is in build-web/page; to play it here: python3 -m http.server -d build-web/page"

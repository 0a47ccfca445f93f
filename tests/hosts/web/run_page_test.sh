#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the page with emscripten into WORK and plays it in a headless Chromium through
# playwright-core (installed from npm into WORK), and in a headful one on an X display (a
# virtual one from xvfb-run when there is none). Exits 77 (skipped) when emscripten,
# Chromium or Node.js is missing. KX_CHROMIUM names another Chromium than the one on PATH.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 SOURCE_DIR WORK_DIR [KWADOX2_SIM]" >&2
  exit 2
fi
source_dir=$1
work=$2
# With kwadox2-sim, the game the page records is proved by it.
sim=()
if [ $# -eq 3 ]; then sim=(--sim "$3"); fi
here=$(cd "$(dirname "$0")" && pwd)

chromium=${KX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
missing=()
command -v emcmake >/dev/null || missing+=("emscripten (Debian package emscripten)")
[ -n "$chromium" ] || missing+=("Chromium (Debian package chromium)")
command -v node >/dev/null && command -v npm >/dev/null || missing+=("Node.js with npm")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the page test needs $(printf '%s, ' "${missing[@]}" | sed 's/, $//')"
  exit 77
fi

mkdir -p "$work"
build_log=$work/build.log
started=$(date +%s)
if ! { emcmake cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$work/build" -j"$(nproc)" --target page; } >"$build_log" 2>&1; then
  tail -n 60 "$build_log"
  echo "FAILED: the page did not build (log: $build_log)"
  exit 1
fi
echo "page built in $(( $(date +%s) - started )) s"

modules=$work/modules
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/playwright-core" ]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi

display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
exec "${display[@]}" node "$here/page_test.mjs" --page "$work/build/page" --modules "$modules" \
  --chromium "$chromium" --shots "$work/shots" "${sim[@]}"

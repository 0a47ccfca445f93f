#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the window game alone (build-play/, no tests) and starts it, after installing the
# packages that build and run it when any is missing. Options are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh game
cmake --preset play
cmake --build --preset play -j"$(nproc)"
exec build-play/kwadox2 "$@"

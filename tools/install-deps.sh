#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages of one set, when any of them is missing (with sudo when not
# root):
#   game  what builds and runs the window game (tools/run-game.sh, a packager's build);
#   web   what builds the web page (tools/build-web.sh), without recommendations;
#   test  everything the test command needs: the game's and the web page's sets, the test
#         libraries, a private X server and its tools, and the checkers of the Debian
#         package, the desktop entry, the AppStream metadata and the manual pages; Chromium
#         for the page's test, without recommendations.
# With --list, prints the set's packages, one a line, and installs nothing.
set -euo pipefail

game=(build-essential cmake python3 libsdl2-dev libpng-dev zlib1g-dev libx11-dev)
web=(emscripten)
# A Node.js from elsewhere (with its own npm) is kept; Debian's comes only where none is.
command -v npm >/dev/null || web+=(nodejs npm)
checks=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev libadplug-dev libxtst-dev xvfb
        xauth x11-apps x11-utils x11-xkb-utils xdotool libtsan2 dpkg-dev desktop-file-utils
        appstream man-db mandoc lintian clang-format clang-tidy zsh fish)
# The league (built where its libraries are): its server's HTTP, database and SHA-256
# libraries, which the window game's --league shares, and the PostgreSQL server its tests
# start a cluster of.
checks+=(libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql)
browser=(chromium)

usage() {
  echo "usage: $0 [--list] game|web|test" >&2
  exit 2
}
list=false
if [ $# -eq 2 ] && [ "$1" = --list ]; then
  list=true
  shift
fi
[ $# -eq 1 ] || usage
case $1 in
  game) with_recommends=("${game[@]}"); without_recommends=() ;;
  web) with_recommends=(); without_recommends=("${web[@]}") ;;
  test)
    with_recommends=("${game[@]}" "${checks[@]}")
    without_recommends=("${web[@]}" "${browser[@]}")
    ;;
  *) usage ;;
esac
if $list; then
  printf '%s\n' "${with_recommends[@]}" "${without_recommends[@]}"
  exit 0
fi

missing_from() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_from "${with_recommends[@]}")
mapfile -t bare_missing < <(missing_from "${without_recommends[@]}")
[ ${#missing[@]} -gt 0 ] || [ ${#bare_missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]} ${bare_missing[*]}"
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
if [ ${#bare_missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${bare_missing[@]}"
fi

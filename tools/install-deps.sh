#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing: the native
# build's (with the tools that build and check the Debian package and its desktop files), and
# the web page's (emscripten, and Chromium with Node.js for the page's test), the latter without
# their recommendations.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libxtst-dev libadplug-dev libpng-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps x11-xkb-utils xdotool
          python3 libtsan2 dpkg-dev desktop-file-utils appstream man-db clang-format clang-tidy)
web_packages=(emscripten chromium)
# A Node.js from elsewhere (with its own npm) is kept; Debian's comes only where none is.
command -v npm >/dev/null || web_packages+=(nodejs npm)

missing_from() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_from "${packages[@]}")
mapfile -t web_missing < <(missing_from "${web_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#web_missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]} ${web_missing[*]}"
  $sudo apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  if [ ${#web_missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${web_missing[@]}"
  fi
fi

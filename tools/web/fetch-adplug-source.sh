#!/usr/bin/env bash
# Unpacks the source of Debian's adplug package into the folder given, for the web build's FM
# emulator. The machine's own Debian mirrors are read as source entries into a private apt
# state, so the system's apt configuration and package lists stay as they are.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DEST" >&2
  exit 2
fi
dest=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"

# Every enabled entry of the machine's sources, as a source entry.
if [ -f /etc/apt/sources.list ]; then
  sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/parts/system.list"
fi
for file in /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$work/parts/$(basename "$file")"
done
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$work/parts/$(basename "$file")"
done

apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/parts"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
             -o "APT::Sandbox::User=root" -qq)
# Entries without sources (a third-party repository) fail alone; the package is looked for in
# the others.
apt-get "${apt_options[@]}" update || true
(cd "$work/src" && apt-get "${apt_options[@]}" source --download-only adplug)
dsc=$(ls "$work"/src/adplug_*.dsc)
rm -rf "$dest"
# apt checked the files against the signed source index; the unsigned copy is not checked again.
mkdir -p "$(dirname "$dest")"
dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
echo "adplug source: $(basename "$dsc" .dsc) in $dest"

# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts the release notes (NEWS.md) into the forms the packages carry:

    news_convert.py debian NEWS.md VERSION REVISION MAINTAINER OUTPUT
        writes the Debian changelog of the package NAME (the first word of the file's title,
        in lower case), one entry per release, as `VERSION-REVISION`;
    news_convert.py appstream NEWS.md VERSION
        prints the AppStream metadata's <releases> element;
    news_convert.py date NEWS.md VERSION
        prints the newest release's date (YYYY-MM-DD).

NEWS.md holds a title, then one section per release, newest first, headed
`## VERSION (YYYY-MM-DD)`, whose items are `- ` lines (continued by indented lines). The newest
release must be VERSION, the program's own, so that a release is never shipped without its
notes.
"""

import datetime
import re
import sys
import textwrap
from xml.sax.saxutils import escape

HEADING = re.compile(r"^## (\d+(?:\.\d+)*) \((\d{4}-\d{2}-\d{2})\)$")
WIDTH = 80


class NewsError(Exception):
    pass


def releases(text):
    """The package name and the releases, newest first: (version, date, [item, ...])."""
    lines = text.splitlines()
    if not lines or not lines[0].startswith("# "):
        raise NewsError("the first line is not the title ('# NAME news')")
    name = lines[0][2:].split()[0].lower()
    found = []
    for number, line in enumerate(lines[1:], 2):
        if line.startswith("## "):
            match = HEADING.match(line)
            if not match:
                raise NewsError(f"line {number}: a release heading is '## VERSION (YYYY-MM-DD)'")
            date = datetime.date.fromisoformat(match.group(2))
            found.append((match.group(1), date, []))
        elif found and line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif found and line.startswith("  ") and found[-1][2]:
            found[-1][2][-1] += " " + line.strip()
        elif found and line.strip():
            raise NewsError(f"line {number}: a release's notes are '- ' items")
    if not found or any(not items for _, _, items in found):
        raise NewsError("every release needs at least one item")
    return name, found


def plain(item):
    """An item without Markdown's code marks."""
    return item.replace("`", "")


def debian(name, found, revision, maintainer):
    entries = []
    for version, date, items in found:
        lines = [f"{name} ({version}-{revision}) unstable; urgency=medium", ""]
        for item in items:
            lines += textwrap.wrap(plain(item), WIDTH - 1, initial_indent="  * ",
                                   subsequent_indent="    ", break_on_hyphens=False)
        stamp = datetime.datetime.combine(date, datetime.time(12, 0)).strftime(
            "%a, %d %b %Y %H:%M:%S +0000")
        lines += ["", f" -- {maintainer}  {stamp}", ""]
        entries.append("\n".join(lines))
    return "\n".join(entries)


def appstream(found):
    lines = ["  <releases>"]
    for version, date, items in found:
        lines += [f'    <release version="{version}" date="{date.isoformat()}">',
                  "      <description>", "        <ul>"]
        lines += [f"          <li>{escape(plain(item))}</li>" for item in items]
        lines += ["        </ul>", "      </description>", "    </release>"]
    lines.append("  </releases>")
    return "\n".join(lines) + "\n"


def main(arguments):
    if len(arguments) not in (3, 6) or arguments[0] not in ("debian", "appstream", "date"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, news, version = arguments[:3]
    try:
        with open(news, encoding="utf-8") as file:
            name, found = releases(file.read())
        if found[0][0] != version:
            raise NewsError(f"the newest release is {found[0][0]}, the program is {version}")
    except (OSError, ValueError, NewsError) as error:
        print(f"news_convert.py: {news}: {error}", file=sys.stderr)
        return 1
    if kind == "appstream":
        sys.stdout.write(appstream(found))
        return 0
    if kind == "date":
        print(found[0][1].isoformat())
        return 0
    revision, maintainer, output = arguments[3:]
    with open(output, "w", encoding="utf-8") as file:
        file.write(debian(name, found, revision, maintainer))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

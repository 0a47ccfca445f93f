# SPDX-License-Identifier: GPL-2.0-or-later
"""The league server end to end, on SQLite or on a PostgreSQL cluster of the test's own:
real replays played by kwadox2-sim --record are submitted over loopback, verified, ranked
and shown (HTML escaped, JSON), the same file twice is one entry, each cheat and bound gets
its status code and reason while a good submission sent at the same time is answered as
usual, and what was acknowledged is still there after SIGTERM and a restart. On PostgreSQL a
second server sharing the database shows what the first took in.

Usage: league_api_test.py KWADOX2_LEAGUE KWADOX2_SIM REPLAY_TAMPER sqlite|postgres"""

import hashlib
import os
import subprocess
import sys
import tempfile
import threading
import time

from league_fixture import League, Postgres, play, postgres_available

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        FAILURES.append(what)


def verified_score(sim, replay_path):
    printed = subprocess.run([sim, "--verify", replay_path], capture_output=True, text=True,
                             check=True).stdout
    return int(printed.split("score   :")[1].split()[0])


class Replays:
    """The test's replays, each played once in a folder of its own."""

    def __init__(self, sim, tamper, folder):
        self.folder = folder
        self.alice = play(sim, os.path.join(folder, "alice"), "Alice", seed=4242, moves=2)
        self.bob = play(sim, os.path.join(folder, "bob"), "Bob", seed=777, moves=4)
        self.carol = play(sim, os.path.join(folder, "carol"), "Carol", seed=99, moves=1)
        self.dave = play(sim, os.path.join(folder, "dave"), "Dave", seed=11, moves=3)
        self.erin = play(sim, os.path.join(folder, "erin"), "Erin", seed=12, moves=3)
        # The name entry takes quotes but not < > & or control bytes (those the pages'
        # unit tests cover): the typed ones are left out of the name.
        self.hostile = play(sim, os.path.join(folder, "hostile"), "<i>\"Q'&", seed=5,
                            moves=1, control=0x07)
        self.czech = play(sim, os.path.join(folder, "czech"), "Žluťák", seed=6, moves=1)
        self.slow = play(sim, os.path.join(folder, "slow"), "Slow", seed=13, moves=1,
                         pause_minutes=60)
        self.slower = play(sim, os.path.join(folder, "slower"), "Slower", seed=14, moves=1,
                           pause_minutes=90)
        self.path = os.path.join(folder, "alice.kx2r")
        with open(self.path, "wb") as out:
            out.write(self.alice)
        self.tampered = {kind: self.tamper(tamper, kind)
                         for kind in ("input", "score", "span", "version")}

    def tamper(self, tamper, kind):
        out = os.path.join(self.folder, kind + ".kx2r")
        subprocess.run([tamper, kind, self.path, out], check=True)
        with open(out, "rb") as changed:
            return changed.read()


def check_good_submission(league, replays, sim):
    status, headers, answer = league.submit(replays.alice)
    entry = (answer or {}).get("entry", {})
    check(status == 201, "a new verified replay is answered 201 (got %d)" % status)
    check(answer["id"] == hashlib.sha256(replays.alice).hexdigest(),
          "its id is the SHA-256 of its bytes")
    check(headers.get("Location") == "/api/v1/replays/" + answer["id"], "Location names it")
    check(entry.get("name") == "Alice" and entry.get("mode") == "kill" and
          entry.get("score") == verified_score(sim, replays.path),
          "the entry has the name, mode and score kwadox2-sim --verify proves: %s" % entry)
    status, _, again = league.submit(replays.alice)
    check(status == 200 and again["id"] == answer["id"], "the same file again is answered "
          "200 with the same id (got %d)" % status)
    status, _, body = league.request("GET", "/api/v1/replays/%s/file" % answer["id"])
    check(status == 200 and body == replays.alice, "its file downloads byte for byte")
    status, table = league.json("/api/v1/tables/kill")
    check(status == 200 and [row["name"] for row in table["rows"]].count("Alice") == 1,
          "the file sent twice is one entry")
    return answer["id"]


def check_tables(league, replays):
    for replay in (replays.bob, replays.carol):
        status, _, answer = league.submit(replay)
        check(status == 201, "another game is verified (got %d: %s)" % (status, answer))
    status, table = league.json("/api/v1/tables/kill?limit=2")
    rows = table["rows"]
    check(status == 200 and table["total"] == 3 and len(rows) == 2, "a table is paged")
    status, whole = league.json("/api/v1/tables/kill")
    scores = [row["score"] for row in whole["rows"]]
    check(scores == sorted(scores, reverse=True) and
          [row["rank"] for row in whole["rows"]] == [1, 2, 3], "best first, ranked: %s" % scores)
    status, _, html = league.request("GET", "/tables/kill")
    html = html.decode()
    check(status == 200 and "<td>Alice</td><td class=\"n\">%d</td>" %
          next(row["score"] for row in whole["rows"] if row["name"] == "Alice") in html,
          "the HTML table has Alice's row with her score")
    status, player = league.json("/api/v1/players/Bob")
    check(status == 200 and len(player["rows"]) == 1 and player["rows"][0]["name"] == "Bob",
          "a player's entries")


def check_hostile_name(league, replays):
    status, _, answer = league.submit(replays.hostile)
    name = (answer or {}).get("entry", {}).get("name", "")
    check(status == 201 and "\"Q'" in name and "\x07" not in name,
          "a name with quotes is kept, without control bytes: %r" % name)
    _, _, html = league.request("GET", "/tables")
    html = html.decode()
    check("&quot;Q&#39;" in html and "\"Q'" not in html, "the HTML shows it escaped")
    status, _, answer = league.submit(replays.czech)
    _, _, html = league.request("GET", "/tables/kill")
    check(status == 201 and answer["entry"]["name"] == "Žluťák" and
          "<td>Žluťák</td>" in html.decode(),
          "a name in the game's code page is shown in UTF-8: %r" % answer["entry"]["name"])


def refusal(league, body, source):
    status, headers, answer = league.request("POST", "/api/v1/replays", body, source)
    import json
    try:
        answer = json.loads(answer)
    except ValueError:
        answer = {}
    return status, headers, answer


def check_refusals(league, replays):
    flipped = bytearray(replays.alice)
    flipped[len(flipped) // 2] ^= 0x20
    cases = [
        ("a changed input", replays.tampered["input"], 422, ("changed-input", "changed-result"),
         ""),
        ("a changed claimed score", replays.tampered["score"], 422, ("changed-result",),
         "score"),
        ("a byte changed after recording", bytes(flipped), 422, ("changed-file",), "CRC-32"),
        ("a truncated file", replays.alice[:len(replays.alice) // 2], 422, ("not-a-replay",
                                                                           "changed-file"), ""),
        ("a file of another format", b"\x89PNG\r\n\x1a\n" + b"\0" * 64, 422, ("not-a-replay",),
         "not a replay"),
        ("another program version", replays.tampered["version"], 422, ("other-version",),
         "kwadox2 0.1"),
        ("a game claiming 23 hours", replays.tampered["span"], 422, ("too-long",), "23 h"),
        ("a body over the limit", b"K" * 70000, 413, (), "larger than"),
    ]
    for number, (what, body, want, kinds, reason) in enumerate(cases):
        status, _, answer = refusal(league, body, "127.0.0.%d" % (20 + number))
        text = " ".join(answer.get("reasons", [])) + answer.get("error", "")
        check(status == want and (not kinds or answer.get("refusal") in kinds) and reason in text,
              "%s: %d %s (%s)" % (what, status, answer.get("refusal", ""), text[:120]))


def timed_submission(league, replay, source):
    began = time.monotonic()
    status, _, _ = league.submit(replay, source)
    return status, time.monotonic() - began


def check_rate_bound(league, replays, per_minute):
    # The count starts again each minute of the clock: all 100 within one.
    while time.time() % 60 > 50:
        time.sleep(1)
    statuses = []
    retry = []

    def flood():
        for _ in range(100):
            status, headers, answer = refusal(league, b"not a replay", "127.0.0.50")
            statuses.append(status)
            if status == 429:
                retry.append(headers.get("Retry-After") and "minute" in answer.get("error", ""))

    usual_status, usual = timed_submission(league, replays.dave, "127.0.0.60")
    flooding = threading.Thread(target=flood)
    flooding.start()
    time.sleep(0.05)
    status, during = timed_submission(league, replays.erin, "127.0.0.61")
    flooding.join()
    check(statuses.count(422) == per_minute and statuses.count(429) == 100 - per_minute and
          all(retry), "100 submissions a minute from one address: %d answered, %d refused 429 "
          "with Retry-After and a reason" % (statuses.count(422), statuses.count(429)))
    print("a verification alone took %.3f s, beside the flood %.3f s" % (usual, during))
    check(usual_status == 201 and status == 201 and during < max(10 * usual, 3.0),
          "a submission sent beside the flood is answered in its usual time")


def check_paths(league):
    cases = [("/api/v1/tables/nope", 404), ("/api/v1/tables/kill?limit=1000", 400),
             ("/api/v1/tables/kill?offset=-1", 400), ("/api/v1/replays/" + "0" * 64, 404),
             ("/api/v1/replays/" + "0" * 64 + "/file", 404), ("/tables/kill?offset=x", 400),
             ("/api/v1/players/" + "x" * 300, 400), ("/healthz", 200), ("/", 302)]
    for path, want in cases:
        status, headers, body = league.request("GET", path)
        check(status == want and (status < 400 or len(body) > 0),
              "GET %s: %d (%s)" % (path, status, body[:60]))
    status, _, _ = league.request("GET", "/tables", headers={"X-Long": "y" * 20000})
    check(status in (400, 431), "an oversized header is refused (got %d)" % status)


def main():
    league_binary, sim, tamper, kind = sys.argv[1:5]
    if kind == "postgres" and not postgres_available():
        print("SKIPPED: no PostgreSQL server programs")
        return 77
    with tempfile.TemporaryDirectory(prefix="league-test-") as folder:
        replays = Replays(sim, tamper, folder)
        cluster = Postgres() if kind == "postgres" else None
        db = cluster.uri if cluster else os.path.join(folder, "league.sqlite")
        try:
            per_minute = 30
            options = ("--per-minute", str(per_minute), "--max-body", "65536",
                       "--max-play", "120")
            league = League(league_binary, db, folder, *options)
            try:
                status, _, body = league.request("GET", "/healthz")
                check(status == 200 and body == b"ok\n", "/healthz answers ok")
                alice = check_good_submission(league, replays, sim)
                check_tables(league, replays)
                check_hostile_name(league, replays)
                check_refusals(league, replays)
                check_rate_bound(league, replays, per_minute)
                check_paths(league)
                _, table = league.json("/api/v1/tables/kill")
                kept = table["total"]
                if cluster:
                    other = League(league_binary, db, folder, *options)
                    status, answer = other.json("/api/v1/replays/" + alice)
                    check(status == 200 and answer["state"] == "verified",
                          "a second server on the same database shows the first's entry")
                    status, _, answer = other.submit(replays.tampered["score"], "127.0.0.70")
                    check(status == 422, "and refuses as the first does")
                    check(other.stop() == 0, "the second server stops on SIGTERM")
            finally:
                code = league.stop()
            check(code == 0, "SIGTERM stops the server with status 0 (got %s)" % code)
            with open(league.log, encoding="utf-8") as log:
                lines = log.read().splitlines()
            check(len(lines) == league.requests and
                  all('"' in line and "HTTP/1.1" in line for line in lines),
                  "the access log has a line a request (%d lines, %d requests)" %
                  (len(lines), league.requests))
            page = os.path.join(folder, "page")
            os.makedirs(page)
            with open(os.path.join(page, "index.html"), "w", encoding="utf-8") as index:
                index.write("<!DOCTYPE html><title>the page</title>")
            again = League(league_binary, db, folder, "--page", page, "--verify-time", "100")
            status, table = again.json("/api/v1/tables/kill")
            check(status == 200 and table["total"] == kept == 7, "after a restart the tables hold "
                  "every acknowledged entry (%d of %d)" % (table["total"], kept))
            status, _, body = again.request("GET", "/")
            check(status == 200 and b"the page" in body, "with --page the page is served at /")
            status, _, answer = again.submit(replays.slow)
            check(status == 422 and answer.get("refusal") == "timed-out",
                  "a replay whose proof takes longer than --verify-time: %d %s" %
                  (status, answer.get("reasons")))
            again.stop()
            narrow = League(league_binary, db, folder, "--queue", "1", "--workers", "1")
            first = threading.Thread(target=lambda: narrow.submit(replays.slower, "127.0.0.80"))
            first.start()
            time.sleep(0.1)
            status, headers, answer = narrow.submit(replays.slow, "127.0.0.81")
            first.join()
            check(status == 429 and "queue is full" in answer.get("error", "") and
                  "Retry-After" in headers, "past the queue's depth: %d %s" % (status, answer))
            status, _, answer = narrow.submit(replays.slow, "127.0.0.82")
            check(status == 201, "a replay refused as timed out is proved again when sent "
                  "again, here in time: %d %s" % (status, answer.get("state")))
            narrow.stop()
            proxied = League(league_binary, db, folder, "--behind-proxy", "--per-minute", "2")
            statuses = [proxied.request("POST", "/api/v1/replays", b"x", headers={
                "X-Forwarded-For": "198.51.100.1, " + address})[0]
                for address in ("203.0.113.7", "203.0.113.7", "203.0.113.7", "203.0.113.8")]
            check(statuses == [422, 422, 429, 422], "behind a proxy each forwarded address has "
                  "its own bound: %s" % statuses)
            proxied.stop()
        finally:
            if cluster:
                cluster.remove()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

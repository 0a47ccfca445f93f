# SPDX-License-Identifier: GPL-2.0-or-later
"""The league under faults, on SQLite or on a PostgreSQL cluster of the test's own: the
server killed with SIGKILL in the middle of a load of real replays loses no acknowledged
submission and leaves no half-written entry, and after a restart the replays still queued are
verified; stopped with SIGTERM under load it exits with status 0 and loses nothing either; on PostgreSQL, the database stopped and started again under load gives errors for a
moment, then service, and loses nothing acknowledged.

Usage: league_faults_test.py KWADOX2_LEAGUE KWADOX2_SIM sqlite|postgres"""

import hashlib
import os
import sys
import tempfile
import time

from league_fixture import League, Postgres, postgres_available
from league_load import Load, make_replays

FAILURES = []
# The proof's bound as the default: on a loaded machine a shorter one refuses good games.
OPTIONS = ("--per-minute", "0", "--queue", "100000", "--workers", "2")


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        FAILURES.append(what)


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def check_kept(league, acknowledged, what):
    """Every acknowledged submission is verified, and the tables hold as many entries as
    there are verified submissions."""
    _, status = league.json("/api/v1/status")
    missing = [id for id in acknowledged
               if league.json("/api/v1/replays/" + id)[1].get("state") != "verified"]
    check(not missing, "%s: none of %d acknowledged submissions is missing (%d are)" %
          (what, len(acknowledged), len(missing)))
    entries = sum(league.json("/api/v1/tables/" + mode + "?limit=1")[1]["total"]
                  for mode in ("kill", "alive", "task"))
    check(entries == status["verified"], "%s: an entry for each verified submission, no other "
          "(%d entries, %d verified)" % (what, entries, status["verified"]))


def killed_mid_load(league_binary, db, folder, replays):
    league = League(league_binary, db, folder, *OPTIONS)
    load = Load(league.port, replays, 16)
    load.start()
    wait_for(lambda: load.count() >= len(replays) // 3, 120)
    league.kill()
    load.join(120)
    acknowledged = load.acknowledged()
    check(0 < len(acknowledged) < len(replays),
          "the server was killed mid-load (%d of %d acknowledged)" %
          (len(acknowledged), len(replays)))
    again = League(league_binary, db, folder, *OPTIONS)
    try:
        _, status = again.json("/api/v1/status")
        print("after the restart: %d queued, %d being verified" % (status["queued"],
                                                                   status["verifying"]))
        check(wait_for(lambda: again.json("/api/v1/status")[1]["queued"] +
                       again.json("/api/v1/status")[1]["verifying"] == 0, 120),
              "after a restart the replays still queued are verified")
        check_kept(again, acknowledged, "after SIGKILL")
    finally:
        again.stop()


def stopped_mid_load(league_binary, db, folder, replays):
    league = League(league_binary, db, folder, *OPTIONS)
    load = Load(league.port, replays, 16)
    load.start()
    wait_for(lambda: load.count() >= len(replays) // 3, 120)
    code = league.stop()
    load.join(120)
    check(code == 0, "SIGTERM mid-load stops the server with status 0 (got %s)" % code)
    again = League(league_binary, db, folder, *OPTIONS)
    try:
        check_kept(again, load.acknowledged(), "after SIGTERM")
    finally:
        again.stop()


def database_restart_under_load(league_binary, cluster, folder, replays):
    league = League(league_binary, cluster.uri, folder, *OPTIONS)
    try:
        load = Load(league.port, replays, 16, retries=150)
        load.start()
        wait_for(lambda: load.count() >= len(replays) // 4, 120)
        cluster.stop("fast")
        time.sleep(1)
        cluster.start()
        load.join(300)
        statuses = [status for _, status, _ in load.answers]
        check(load.unavailable > 0, "while the database is down the answer is 503 (%d times)" %
              load.unavailable)
        check(not load.failures and all(status in (200, 201, 202) for status in statuses),
              "once it is back every submission is taken: %s %s" % (sorted(set(statuses)),
                                                                    load.refusals))
        # A 202: taken, its verification held by a claim the restart cut short, until the
        # claim's lease runs out.
        waiting = [hashlib.sha256(replays[index]).hexdigest()
                   for index, status, _ in load.answers if status == 202]
        check(wait_for(lambda: all(league.json("/api/v1/replays/" + id)[1]["state"] ==
                                   "verified" for id in waiting), 120),
              "those left waiting are verified in the end (%d)" % len(waiting))
        check(wait_for(lambda: league.json("/api/v1/status")[1]["verifying"] == 0, 120),
              "no claim is left behind by the database's restart")
        check_kept(league, load.acknowledged() | set(waiting), "after the database's restart")
    finally:
        league.stop()


def main():
    league_binary, sim, kind = sys.argv[1:4]
    if kind == "postgres" and not postgres_available():
        print("SKIPPED: no PostgreSQL server programs")
        return 77
    with tempfile.TemporaryDirectory(prefix="league-faults-") as folder:
        replays = make_replays(sim, os.path.join(folder, "games"), 400)
        cluster = Postgres() if kind == "postgres" else None
        try:
            db = cluster.uri if cluster else os.path.join(folder, "league.sqlite")
            killed_mid_load(league_binary, db, folder, replays[:200])
            stopped_mid_load(league_binary, db, folder, replays[300:400])
            if cluster:
                database_restart_under_load(league_binary, cluster, folder, replays[200:])
        finally:
            if cluster:
                cluster.remove()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

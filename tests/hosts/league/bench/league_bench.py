# SPDX-License-Identifier: GPL-2.0-or-later
"""The league server's figures, a benchmark, not a test: 2,000 real replays (different games
played by kwadox2-sim --record) sent from 64 keep-alive connections on loopback, each once, to
a server on SQLite and to one on a PostgreSQL cluster of its own; submissions per second, the
answers' p50 and p99 latency, the server's peak memory (its verifying processes apart), and
that nothing acknowledged is missing afterwards; beside them, the rate at which one core
verifies replays (a process each, as the server runs them).

Usage: league_bench.py KWADOX2_LEAGUE KWADOX2_SIM [COUNT]"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from league_fixture import League, Postgres, postgres_available  # noqa: E402
from league_load import Load, make_replays  # noqa: E402

CONNECTIONS = 64


def one_core_rate(league_binary, replays):
    began = time.monotonic()
    for replay in replays:
        subprocess.run([league_binary, "--verify-stdin"], input=replay, check=True,
                       stdout=subprocess.DEVNULL)
    return len(replays) / (time.monotonic() - began)


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure(league_binary, db, folder, replays):
    workers = str(os.cpu_count() or 2)
    league = League(league_binary, db, folder, "--per-minute", "0", "--queue", "100000",
                    "--workers", workers, "--threads", str(CONNECTIONS + 8))
    try:
        load = Load(league.port, replays, CONNECTIONS)
        began = time.monotonic()
        load.start()
        load.join(1200)
        seconds = time.monotonic() - began
        memory = peak_memory_kib(league.process.pid)
        latencies = [latency for _, _, latency in load.answers]
        acknowledged = load.acknowledged()
        _, status = league.json("/api/v1/status")
        missing = [id for id in acknowledged
                   if league.json("/api/v1/replays/" + id)[1].get("state") != "verified"]
    finally:
        league.stop()
    return {"per_second": len(load.answers) / seconds, "p50": percentile(latencies, 0.5),
            "p99": percentile(latencies, 0.99), "memory": memory,
            "acknowledged": len(acknowledged), "failed": len(load.failures),
            "verified": status["verified"], "missing": len(missing)}


def report(name, figures):
    print("%-10s %7.1f submissions/s  p50 %6.1f ms  p99 %6.1f ms  peak memory %6.1f MiB  "
          "%d acknowledged, %d verified, %d missing, %d without an answer" %
          (name, figures["per_second"], figures["p50"] * 1000, figures["p99"] * 1000,
           figures["memory"] / 1024, figures["acknowledged"], figures["verified"],
           figures["missing"], figures["failed"]))


def main():
    league_binary, sim = sys.argv[1:3]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    with tempfile.TemporaryDirectory(prefix="league-bench-") as folder:
        began = time.monotonic()
        replays = make_replays(sim, os.path.join(folder, "games"), count)
        print("%d replays (%d KiB in all) played in %.1f s" %
              (len(replays), sum(map(len, replays)) // 1024, time.monotonic() - began))
        print("one core verifies %.1f replays/s (a process each)" %
              one_core_rate(league_binary, replays[:200]))
        print("%d connections, %d verifying processes at once" % (CONNECTIONS, os.cpu_count()))
        report("SQLite", measure(league_binary, os.path.join(folder, "league.sqlite"), folder,
                                 replays))
        if postgres_available():
            cluster = Postgres()
            try:
                report("PostgreSQL", measure(league_binary, cluster.uri, folder, replays))
            finally:
                cluster.remove()
        else:
            print("PostgreSQL SKIPPED: no PostgreSQL server programs")


if __name__ == "__main__":
    main()

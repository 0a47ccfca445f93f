# SPDX-License-Identifier: GPL-2.0-or-later
"""What the league's tests share: real replays played by kwadox2-sim --record, a league server
started on loopback on a free port (stopped with SIGTERM or killed), HTTP requests from a
chosen loopback address, and a PostgreSQL cluster of the test's own."""

import glob
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

GAME = """seed {seed}
env BLASTER=A220 I7 D1 T4
wait 1200 ms
key Space
wait 1500 ms
{name}
key Up
key Up
key Up
key Up
key Up
wait 200 ms
key Enter
wait 3000 ms
{moves}
key Esc
wait 4000 ms
key Space
wait 2000 ms
key Space
wait 2000 ms
key Esc
wait 5000 ms
"""
MOVES = ["key Left\nkey Space\nwait 800 ms", "key Up\nkey Right\nkey Space\nwait 800 ms",
         "key Right\nkey Right\nkey Space\nwait 800 ms"]


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def play(sim, folder, name, seed=4242, moves=2, control=None, pause_minutes=0):
    """The replay (its bytes) of one Kill game played by kwadox2-sim --record in `folder`
    under `name`; `control`, a byte typed after the name with the A key (a control byte in a
    name); `pause_minutes`, a pause that long at the game's start (a long replay)."""
    os.makedirs(folder, exist_ok=True)
    name_lines = "type " + quoted(name) if name else ""
    if control is not None:
        name_lines += "\ndown A 0x%02X\nwait 30 ms\nup A" % control
    moves = [MOVES[i % len(MOVES)] for i in range(moves)]
    if pause_minutes:
        moves.insert(0, "key Backspace\nwait %d ms\nkey Backspace\nwait 500 ms" %
                     (pause_minutes * 60000))
    script = GAME.format(seed=seed, name=name_lines, moves="\n".join(moves))
    with open(os.path.join(folder, "game.txt"), "w", encoding="utf-8") as out:
        out.write(script)
    subprocess.run([sim, "--record", "game.txt"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    found = glob.glob(os.path.join(folder, "replays", "*.kx2r"))
    if len(found) != 1:
        raise RuntimeError("expected one replay in %s, found %d" % (folder, len(found)))
    with open(found[0], "rb") as replay:
        return replay.read()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class League:
    """A kwadox2-league process on 127.0.0.1, its database `db`, with its access log in
    `folder`."""

    def __init__(self, binary, db, folder, *options):
        self.log = os.path.join(folder, "access-%d.log" % time.monotonic_ns())
        self.errors = open(os.path.join(folder, "server-%d.err" % time.monotonic_ns()), "wb")
        self.process = subprocess.Popen(
            [os.path.abspath(binary), "--port", "0", "--db", db, "--access-log", self.log,
             *options],
            stdout=subprocess.PIPE, stderr=self.errors, cwd=folder)
        line = self.process.stdout.readline().decode()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.process.kill()
            raise RuntimeError("the server did not start: %r" % line)
        self.port = int(match.group(1))
        self.requests = 0

    def request(self, method, path, body=None, source="127.0.0.1", headers=None, timeout=60):
        """(status, headers, body) of one request on a connection of its own."""
        self.requests += 1
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout,
                                                source_address=(source, 0))
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def json(self, path):
        status, _, body = self.request("GET", path)
        return status, json.loads(body)

    def submit(self, replay, source="127.0.0.1"):
        status, headers, body = self.request(
            "POST", "/api/v1/replays", replay, source,
            {"Content-Type": "application/octet-stream"})
        return status, headers, json.loads(body) if body else None

    def stop(self, timeout=60):
        """SIGTERM, then the exit status."""
        self.process.send_signal(signal.SIGTERM)
        return self.wait(timeout)

    def kill(self):
        self.process.kill()
        return self.wait(30)

    def wait(self, timeout):
        code = self.process.wait(timeout)
        self.process.stdout.close()
        self.errors.close()
        return code


POSTGRES_BIN = "/usr/lib/postgresql/15/bin"


class Postgres:
    """A PostgreSQL cluster in a folder of its own, run as an unprivileged user (the test's,
    or nobody when the test runs as root) on a private port, listening on 127.0.0.1 only."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="league-pg-")
        self.data = os.path.join(self.folder, "data")
        self.port = free_port()
        self.prefix = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            self.prefix = ["runuser", "-u", "nobody", "--"]
        self.run("initdb", "-D", self.data, "-U", "league", "--auth=trust", "-E", "UTF8",
                 "--no-sync")
        self.start()
        self.uri = "postgresql://league@127.0.0.1:%d/postgres" % self.port

    def run(self, tool, *arguments):
        subprocess.run(self.prefix + [os.path.join(POSTGRES_BIN, tool), *arguments], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def start(self):
        self.run("pg_ctl", "-D", self.data, "-w", "-l", os.path.join(self.folder, "log"),
                 "-o", "-c listen_addresses=127.0.0.1 -c unix_socket_directories=%s -p %d "
                 "-c fsync=on -c max_connections=300" % (self.folder, self.port), "start")

    def stop(self, mode="fast"):
        self.run("pg_ctl", "-D", self.data, "-w", "-m", mode, "stop")

    def remove(self):
        try:
            self.stop()
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.folder, ignore_errors=True)


def postgres_available():
    return os.path.exists(os.path.join(POSTGRES_BIN, "initdb"))

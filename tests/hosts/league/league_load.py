# SPDX-License-Identifier: GPL-2.0-or-later
"""Load on a league server for its benchmark and its fault tests: many distinct real replays
(each a game of its own name and seed, played by kwadox2-sim --record), sent from a number of
keep-alive connections on loopback, each submission sent once, with each answer's status and
time kept."""

import concurrent.futures
import hashlib
import http.client
import os
import threading
import time

from league_fixture import play


def make_replays(sim, folder, count, jobs=None):
    """`count` replays of different games, played `jobs` at a time."""
    jobs = jobs or os.cpu_count() or 2

    def one(number):
        return play(sim, os.path.join(folder, "p%05d" % number), "P%05d" % number,
                    seed=1000 + number, moves=1 + number % 3)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(one, range(count)))


class Load:
    """Sends each replay once from `connections` threads; `answers` holds (index, status,
    seconds) for each answer received, `failures` the submissions that got no answer (a
    broken connection)."""

    def __init__(self, port, replays, connections, retries=0):
        self.port = port
        self.replays = replays
        self.connections = connections
        self.answers = []
        self.failures = []
        self.lock = threading.Lock()
        self.next = 0
        self.threads = []
        # A 503 (the database unavailable) is sent again after a moment, up to `retries`
        # times, as a client would; `unavailable` counts them.
        self.retries = retries
        self.unavailable = 0
        self.refusals = []  # the bodies of 422 answers

    def start(self):
        for _ in range(self.connections):
            thread = threading.Thread(target=self.run, daemon=True)
            thread.start()
            self.threads.append(thread)

    def join(self, timeout=600):
        deadline = time.monotonic() + timeout
        for thread in self.threads:
            thread.join(max(0.0, deadline - time.monotonic()))

    def take(self):
        with self.lock:
            if self.next >= len(self.replays):
                return None
            self.next += 1
            return self.next - 1

    def run(self):
        connection = None
        while True:
            index = self.take()
            if index is None:
                break
            began = time.monotonic()
            for attempt in range(self.retries + 1):
                if connection is None:
                    connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
                try:
                    connection.request("POST", "/api/v1/replays", body=self.replays[index],
                                       headers={"Content-Type": "application/octet-stream"})
                    response = connection.getresponse()
                    body = response.read()
                    status = response.status
                except (OSError, http.client.HTTPException):
                    connection.close()
                    connection = None
                    status = None
                    break
                if status != 503 or attempt == self.retries:
                    break
                with self.lock:
                    self.unavailable += 1
                time.sleep(0.2)
            with self.lock:
                if status == 422:
                    self.refusals.append(body[:300])
                if status is None:
                    self.failures.append(index)
                else:
                    self.answers.append((index, status, time.monotonic() - began))
        if connection is not None:
            connection.close()

    def acknowledged(self):
        """The ids of the submissions answered as verified."""
        return {hashlib.sha256(self.replays[index]).hexdigest()
                for index, status, _ in self.answers if status in (200, 201)}

    def count(self):
        with self.lock:
            return len(self.answers)

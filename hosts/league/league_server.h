// SPDX-License-Identifier: GPL-2.0-or-later
// The league's web server: the tables as HTML pages, the JSON API under /api/v1/ (submitting a
// replay, the tables, a player's entries, a submission and its file), the web page when one is
// given, /healthz, and one access log line a request. Runs until SIGTERM or SIGINT, then
// finishes the requests it has and stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LeagueSettings {
    std::string listen = "127.0.0.1";
    int port = 8080;  // 0: any free port (the one taken is printed)
    std::string db = "league.sqlite";
    std::string page_dir;    // the built web page, served at /; empty for none
    std::string access_log;  // a file; empty for standard error
    size_t max_body = 1024 * 1024;
    uint64_t max_play_minutes = 180;  // the longest game (in machine time) a replay may claim
    int verify_ms = 20000;            // the longest a verification may take
    int per_minute = 30;              // submissions an address may make a minute; 0: no bound
    int64_t max_queue = 256;          // submissions waiting for verification
    int workers = 2;                  // verifications at once (the command line: one a processor)
    int threads = 64;                 // connections served at once
    // Behind a reverse proxy: a submission's address is the last one its X-Forwarded-For
    // names (the one the proxy saw), not the proxy's own.
    bool behind_proxy = false;
    // Filled in by the program: its version ("kwadox2 1.0.0") and the command that verifies
    // one replay from its standard input.
    std::string version;
    std::vector<std::string> verifier;
};

// A league server: its database set up and its port bound by Open, serving from Serve until
// Stop (from any thread).
class LeagueService {
  public:
    LeagueService();
    ~LeagueService();
    // False with the reason when the database, the access log, the page folder or the port
    // cannot be used.
    bool Open(const LeagueSettings& settings, std::string* error);
    int Port() const;
    // Serves until Stop; false when listening failed.
    bool Serve();
    void Stop();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Serves until SIGTERM or SIGINT; the exit status (0, or 1 when it could not start).
int RunLeagueServer(const LeagueSettings& settings);

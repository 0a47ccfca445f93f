// SPDX-License-Identifier: GPL-2.0-or-later
// Verifications, each in a process of its own: the virtual PC and the game hold their state in
// globals, one machine a process, so a verification runs `command` (this program in its
// verifying mode) with the file on its standard input and reads the verdict it writes to its
// standard output. At most `workers` run at once; one that takes longer than `wall_limit` is
// killed and its file refused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/league/league_verdict.h"

class VerifierPool {
  public:
    VerifierPool(std::vector<std::string> command, int workers,
                 std::chrono::milliseconds wall_limit);

    Verdict Verify(const std::string& bytes);

  private:
    std::vector<std::string> command_;
    std::chrono::milliseconds wall_limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};

// SPDX-License-Identifier: GPL-2.0-or-later
// How many submissions each address may make a minute: a count per address and minute of the
// clock, forgotten when the minute is over.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class AddressLimiter {
  public:
    explicit AddressLimiter(int per_minute) : per_minute_(per_minute) {}

    // Whether one more submission from `address` at `now` (seconds) is within the bound;
    // counts it when it is. 0 per minute is no bound.
    bool Allow(const std::string& address, uint64_t now);
    // Seconds from `now` to the next minute, when the count starts again.
    static uint64_t SecondsToNextMinute(uint64_t now) { return 60 - now % 60; }

  private:
    int per_minute_;
    std::mutex mutex_;
    uint64_t minute_ = 0;
    std::map<std::string, int> counts_;  // of this minute
};

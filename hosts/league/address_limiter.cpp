// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/address_limiter.h"

// Clears every address's count when `now` falls in another minute; a refused call adds nothing,
// and the mutex guards the counts.
bool AddressLimiter::Allow(const std::string& address, uint64_t now) {
    if (per_minute_ <= 0) return true;
    std::lock_guard<std::mutex> hold(mutex_);
    if (now / 60 != minute_) {
        minute_ = now / 60;
        counts_.clear();
    }
    int& count = counts_[address];
    if (count >= per_minute_) return false;
    ++count;
    return true;
}

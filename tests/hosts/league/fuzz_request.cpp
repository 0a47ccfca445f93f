// SPDX-License-Identifier: GPL-2.0-or-later
// The league's request fuzz target: libFuzzer's entry feeds each input to a league server of
// this process as one connection's bytes and stops at the first that breaks what it checks.
#include <cstdio>
#include <cstdlib>

#include "tests/hosts/league/request_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = FeedRequest(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "kx-fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}

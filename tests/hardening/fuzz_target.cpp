// SPDX-License-Identifier: GPL-2.0-or-later
// One fuzz target: libFuzzer's entry calls the outside-input entry point named by
// KX_FUZZ_ENTRY and stops at the first input that breaks what it checks.
#include <cstdio>
#include <cstdlib>

#include "tests/hardening/outside_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = KX_FUZZ_ENTRY(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "kx-fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}

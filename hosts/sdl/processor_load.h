// SPDX-License-Identifier: GPL-2.0-or-later
// How busy the machine's processors are, from the kernel's time counters (/proc/stat on
// Linux): the sound device keeps a long buffer while no processor is free.
#pragma once

#include <cstdint>

// The processors' time counters, in the kernel's ticks: idle (waiting for input and output
// included) and all.
struct ProcessorTimes {
    uint64_t idle;
    uint64_t total;
};

// The counters of the first line ("cpu ...") of a /proc/stat text; false when it has none.
bool ParseProcessorTimes(const char* text, ProcessorTimes* times);

// The counters now; false where the system gives none.
bool ReadProcessorTimes(ProcessorTimes* times);

// How many of `processors` processors stood idle on average between two readings.
double IdleProcessors(const ProcessorTimes& from, const ProcessorTimes& to, int processors);

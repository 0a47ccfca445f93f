// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device's buffer size: chosen from the first seconds' callbacks, grown for good (to
// ride out twice as much) when a callback comes later than the buffer rides out, and never fooled
// by a device starting up or a device clock a little off.
#include "hosts/sdl/device_buffer_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kMs = 1'000'000;
constexpr DeviceBufferRange kDevice = {2048, 256, 2048};
constexpr DeviceBufferRange kSoundServer = {1024, 1024, 2048};

// A device calling back every `period_ns` (its pace) for `duration_ns`; callback `n` comes
// `late(n)` after its time. Returns the first size the watch asks for (0: none) and where.
struct Asked {
    int frames;
    int64_t at_ns;
};

Asked RunDevice(DeviceBufferWatch* watch, int64_t period_ns, int64_t duration_ns,
                const std::function<int64_t(int)>& late) {
    for (int n = 0; int64_t{n} * period_ns <= duration_ns; ++n) {
        const int64_t at = int64_t{n} * period_ns + late(n);
        const int frames = NoteDeviceCallback(watch, at);
        if (frames != 0) return {frames, at};
    }
    return {0, 0};
}

int64_t OnTime(int) {
    return 0;
}

TEST(DeviceBufferWatch, ShortestSizeThatRidesOutALateness) {
    struct Case {
        int64_t late_ns;
        DeviceBufferRange range;
        int frames;
    };
    const Case cases[] = {
        {0, kDevice, 256},
        {BufferNs(256, kRate) / 2, kDevice, 256},  // half a buffer still fits
        {BufferNs(256, kRate) / 2 + 1, kDevice, 512},
        {3 * kMs, kDevice, 512},
        {10 * kMs, kDevice, 1024},
        {12 * kMs, kDevice, 2048},
        {200 * kMs, kDevice, 2048},  // nothing longer
        {0, kSoundServer, 1024},
        {3 * kMs, kSoundServer, 1024},
        {200 * kMs, {256, 256, 256}, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceBufferFor(c.late_ns, c.range, kRate), c.frames) << c.late_ns;
    }
}

TEST(DeviceBufferWatch, EachDriverGetsItsRange) {
    struct Case {
        const char* driver;
        DeviceBufferRange range;
    };
    const Case cases[] = {
        {"pulseaudio", kSoundServer}, {"disk", {256, 256, 256}}, {"alsa", kDevice},
        {"dummy", kDevice},           {nullptr, kDevice},
    };
    for (const Case& c : cases) {
        const DeviceBufferRange range = DeviceBufferRangeFor(c.driver);
        EXPECT_EQ(range.first, c.range.first) << (c.driver ? c.driver : "none");
        EXPECT_EQ(range.shortest, c.range.shortest);
        EXPECT_EQ(range.longest, c.range.longest);
    }
}

TEST(DeviceBufferWatch, AFreeMachineGetsTheShortestBufferAfterTheWatch) {
    DeviceBufferWatch watch = StartDeviceBufferWatch(2048, kDevice, kRate, false);
    // Jitter below a millisecond, and a first buffer that waits 1.9 s for a sound server.
    const Asked asked = RunDevice(&watch, BufferNs(2048, kRate), 10'000 * kMs, [](int n) {
        return n == 0 ? int64_t{0} : 1900 * kMs + (n % 3) * kMs / 3;
    });
    EXPECT_EQ(asked.frames, 256);
    EXPECT_GE(asked.at_ns, 1900 * kMs + kBufferWarmUpNs + kBufferWatchNs);
    EXPECT_LT(asked.at_ns,
              1900 * kMs + kBufferWarmUpNs + kBufferWatchNs + BufferNs(2048, kRate) * 2);
    EXPECT_TRUE(watch.chosen);
}

TEST(DeviceBufferWatch, TheLatestCallbackOfTheWatchSetsTheSize) {
    struct Case {
        int64_t late_ns;
        int first;
        int frames;  // 0: kept
    };
    const Case cases[] = {
        {10 * kMs, 2048, 1024},
        {30 * kMs, 2048, 0},     // the longest rides out no more: kept
        {30 * kMs, 1024, 2048},  // a sound server's buffer grows at the choice
        {2 * kMs, 1024, 0},
    };
    for (const Case& c : cases) {
        const DeviceBufferRange range = c.first == 1024 ? kSoundServer : kDevice;
        DeviceBufferWatch watch = StartDeviceBufferWatch(c.first, range, kRate, false);
        const int64_t period = BufferNs(c.first, kRate);
        const int stalled = static_cast<int>(3'000 * kMs / period);
        const Asked asked = RunDevice(&watch, period, 20'000 * kMs,
                                      [&](int n) { return n == stalled ? c.late_ns : 0; });
        EXPECT_EQ(asked.frames, c.frames) << c.late_ns << " " << c.first;
        EXPECT_TRUE(watch.chosen);
    }
}

TEST(DeviceBufferWatch, ALateCallbackInUseGrowsTheBufferAndLatenessAddsUp) {
    struct Case {
        const char* what;
        std::function<int64_t(int)> late;
        int frames;
    };
    const int64_t period = BufferNs(256, kRate);
    const Case cases[] = {
        {"on time", OnTime, 0},
        {"2.5 ms late once", [](int n) { return n == 2000 ? 2500 * 1000 : 0; }, 0},
        {"4 ms late once", [](int n) { return n == 2000 ? 4 * kMs : 0; }, 1024},
        {"20 ms late once", [](int n) { return n == 2000 ? 20 * kMs : 0; }, 2048},
        // Two callbacks 2 ms late each, the device not catching up in between: 4 ms behind.
        {"2 ms, then 2 ms more", [](int n) { return n < 2000   ? 0
                                                    : n < 2001 ? 2 * kMs
                                                               : 4 * kMs; },
         1024},
        // A device clock 1/2000 slower than the steady clock, for a minute.
        {"slow clock", [=](int n) { return int64_t{n} * period / 2000; }, 0},
    };
    for (const Case& c : cases) {
        DeviceBufferWatch watch = StartDeviceBufferWatch(256, kDevice, kRate, true);
        EXPECT_EQ(RunDevice(&watch, period, 60'000 * kMs, c.late).frames, c.frames) << c.what;
    }
}

TEST(DeviceBufferWatch, ADeviceThatCallsBackEarlySetsThePace) {
    // SDL's dummy device sleeps whole milliseconds: 5 ms for a 5.8 ms buffer.
    DeviceBufferWatch watch = StartDeviceBufferWatch(256, kDevice, kRate, true);
    EXPECT_EQ(RunDevice(&watch, 5 * kMs, 30'000 * kMs, OnTime).frames, 0);
    watch = StartDeviceBufferWatch(256, kDevice, kRate, true);
    const Asked asked = RunDevice(&watch, 5 * kMs, 30'000 * kMs, [](int n) {
        return n >= 3000 ? BufferNs(256, kRate) - 5 * kMs + 4 * kMs : 0;
    });
    EXPECT_EQ(asked.frames, 1024);
}

TEST(DeviceBufferWatch, TheFirstSecondAfterAnOpeningIsNotWatched) {
    DeviceBufferWatch watch = StartDeviceBufferWatch(256, kDevice, kRate, true);
    const int64_t period = BufferNs(256, kRate);
    const int in_warm_up = static_cast<int>(kBufferWarmUpNs / period / 2);
    EXPECT_EQ(RunDevice(&watch, period, 10'000 * kMs,
                        [&](int n) { return n >= in_warm_up ? 50 * kMs : 0; })
                  .frames,
              0);
}

}  // namespace

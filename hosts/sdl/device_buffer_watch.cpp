// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/device_buffer_watch.h"

#include <cstring>

int64_t BufferNs(int frames, int rate) {
    return int64_t{frames} * 1'000'000'000 / rate;
}

DeviceBufferRange DeviceBufferRangeFor(const char* driver) {
    const auto is = [driver](const char* name) {
        return driver != nullptr && std::strcmp(driver, name) == 0;
    };
    if (is("pulseaudio")) return {1024, 1024, kLongestDeviceBuffer};
    if (is("disk")) return {256, 256, 256};
    return {kLongestDeviceBuffer, kDeviceBufferSizes[0], kLongestDeviceBuffer};
}

DeviceBufferWatch StartDeviceBufferWatch(int frames, const DeviceBufferRange& range, int rate,
                                         bool chosen) {
    return {frames, range, rate, chosen, 0, 0, 0, 0};
}

int64_t NoteCallbackTime(DeviceBufferWatch* watch, int64_t now_ns) {
    // The first buffer may wait for the device (or a sound server) to start playing, which
    // can take seconds: the device's pace starts with the second callback.
    if (watch->callbacks++ < 2) {
        watch->opened_ns = now_ns;
        watch->due_ns = now_ns;
        return 0;
    }
    // Each callback is due one buffer after the one before was due, never later than it came
    // (a device that calls back early sets the pace), with a leeway of 1/1024 of a buffer for
    // a device clock a little slower than the steady clock. A late callback leaves the next
    // ones late too until the device has caught up, as its queue does.
    const int64_t period = BufferNs(watch->frames, watch->rate);
    const int64_t paced = watch->due_ns + period + period / 1024;
    watch->due_ns = paced < now_ns ? paced : now_ns;
    return now_ns - watch->due_ns;
}

int DeviceBufferFor(int64_t late_ns, const DeviceBufferRange& range, int rate) {
    for (const int frames : kDeviceBufferSizes) {
        if (frames >= range.shortest && frames <= range.longest &&
            2 * late_ns <= BufferNs(frames, rate)) {
            return frames;
        }
    }
    return range.longest;
}

int NoteDeviceCallback(DeviceBufferWatch* watch, int64_t now_ns) {
    const int64_t late = NoteCallbackTime(watch, now_ns);
    const int64_t since_open = now_ns - watch->opened_ns;
    if (since_open < kBufferWarmUpNs) {
        watch->due_ns = now_ns;
        return 0;
    }
    if (late > watch->latest_late_ns) watch->latest_late_ns = late;
    if (!watch->chosen) {
        if (since_open < kBufferWarmUpNs + kBufferWatchNs) return 0;
        watch->chosen = true;
        const int frames = DeviceBufferFor(watch->latest_late_ns, watch->range, watch->rate);
        return frames != watch->frames ? frames : 0;
    }
    // A machine that stalled the device this long once may stall it longer: the buffer grows
    // to ride out twice as much, so that it need not grow again at the next stall.
    if (DeviceBufferFor(late, watch->range, watch->rate) <= watch->frames) return 0;
    return DeviceBufferFor(2 * late, watch->range, watch->rate);
}

// SPDX-License-Identifier: GPL-2.0-or-later
// Host input into the machine: one inbox for every host thread, taken over by the CPU thread
// at the start of each yield point, stamped and handed to the keyboard and the mouse; or,
// during playback, the recorded events at their own yield points.
#include "pc/host_api/replay_input.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/private/input_devices.h"
#include "pc/private/machine_internal.h"

namespace {

// Host threads to the CPU thread.
std::mutex g_inbox_mutex;
std::vector<InputEvent> g_inbox;
std::atomic<bool> g_inbox_pending{false};

// CPU thread.
RunObserver g_observer = {nullptr, nullptr};
const StampedInput* g_playback = nullptr;
size_t g_playback_count = 0;
size_t g_playback_next = 0;
bool g_out_of_step = false;
size_t g_first_out_of_step = 0;
RunStamp g_found = {0, 0};

bool PlayingBack() {
    return g_playback_count > 0;
}

void Post(const InputEvent& event) {
    if (PlayingBack()) return;  // a replay's input is the recorded one alone
    std::lock_guard<std::mutex> lock(g_inbox_mutex);
    g_inbox.push_back(event);
    g_inbox_pending.store(true);
}

int16_t Coordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, int{INT16_MIN}, int{INT16_MAX}));
}

void Apply(const StampedInput& input) {
    if (g_observer.input) g_observer.input(input);
    KeyboardTakeInput(input.event, input.at.time);
    MouseTakeInput(input.event);
}

// Out of line, so that a yield point with nothing to apply costs only a compare or two.
[[gnu::noinline]] void ApplyPosted(RunStamp at) {
    std::vector<InputEvent> events;
    {
        std::lock_guard<std::mutex> lock(g_inbox_mutex);
        events.swap(g_inbox);
        g_inbox_pending.store(false);
    }
    for (const InputEvent& event : events) Apply({at, event});
}

[[gnu::noinline]] void ApplyPlayback(RunStamp at) {
    while (g_playback_next < g_playback_count && g_playback[g_playback_next].at.yield <= at.yield) {
        const StampedInput& input = g_playback[g_playback_next++];
        if ((input.at.yield != at.yield || input.at.time != at.time) && !g_out_of_step) {
            g_out_of_step = true;
            g_first_out_of_step = g_playback_next - 1;
            g_found = at;
        }
        Apply({at, input.event});
    }
}

void Reset() {
    std::lock_guard<std::mutex> lock(g_inbox_mutex);
    g_inbox.clear();
    g_inbox_pending.store(false);
    g_playback_next = 0;
    g_out_of_step = false;
}

}  // namespace

extern const Device ReplayInputDevice = {"input", Reset, nullptr, nullptr};

void SetRunObserver(const RunObserver& observer) {
    g_observer = observer;
}

void PlayInput(const StampedInput* events, size_t count) {
    g_playback = count > 0 ? events : nullptr;
    g_playback_count = count;
    g_playback_next = 0;
    g_out_of_step = false;
}

PlaybackProgress PlaybackState() {
    return {g_playback_next, g_out_of_step, g_first_out_of_step, g_found};
}

uint64_t ApplyHostInput(uint64_t yield) {
    if (!PlayingBack()) {
        if (g_inbox_pending.load()) ApplyPosted({yield, Now()});
        return yield + 1;
    }
    if (g_playback_next < g_playback_count && g_playback[g_playback_next].at.yield <= yield) {
        ApplyPlayback({yield, Now()});
    }
    return g_playback_next < g_playback_count ? g_playback[g_playback_next].at.yield : UINT64_MAX;
}

bool HostInputPending() {
    return g_inbox_pending.load();
}

MachineTime PlaybackInputTime(uint64_t yield) {
    if (g_playback_next >= g_playback_count) return kNever;
    const StampedInput& next = g_playback[g_playback_next];
    return next.at.yield <= yield ? next.at.time : kNever;
}

void NotifyRunMark(uint8_t mark, const uint8_t* record, uint8_t size) {
    if (g_observer.mark) g_observer.mark({YieldCount(), Now()}, mark, record, size);
}

void PostKey(uint8_t scan_code, bool extended, bool pressed, uint8_t character) {
    Post({InputKind::kKey, scan_code, extended, pressed, character, 0, 0, 0});
}

void ReleaseAllKeys() {
    Post({InputKind::kReleaseAllKeys, 0, false, false, 0, 0, 0, 0});
}

void PostPointerMotion(int x, int y) {
    Post({InputKind::kPointerMotion, 0, false, false, 0, 0, Coordinate(x), Coordinate(y)});
}

void PostPointerButton(int button, bool pressed) {
    if (button < 0 || button > 1) return;
    Post({InputKind::kPointerButton, 0, false, pressed, 0, static_cast<uint8_t>(button), 0, 0});
}

void PostQuit() {
    Post({InputKind::kQuit, 0, false, false, 0, 0, 0, 0});
}

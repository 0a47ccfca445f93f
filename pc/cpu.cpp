// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU model: the interrupt flag, the vector table, machine time and the scheduler that
// runs device events in time order and dispatches interrupts at yield points.
//
// Machine time moves only forward: by one bus cycle per port access, to the time of each
// device event as it is processed, and when the CPU waits. Only a wait looks at the host's
// clock (SDL: the steady clock): it ends at the next device event, or earlier at the host
// time at which host input came. Between two waits the CPU thread's work therefore depends on
// the program and its input alone, never on how fast the host ran it, which is what makes a
// run repeat exactly from its recorded input (replay_input.h).
//
// The earliest device event is kept from one yield point to the next: while no device has
// changed (DeviceEventsChanged) and the clock has not reached it, no device can have anything
// to do, so such a yield point only takes host input and dispatches interrupts. Every next
// event a device gives stays the same until its state changes or the clock reaches it, and
// bringing a device up to a time before its next event changes nothing, so skipping the
// devices there runs exactly what looking at each of them would. In the same way the
// interrupt controllers are asked again only after they changed (PicChanged).
#include "pc/cpu.h"

#include "pc/private/devices.h"
#include "pc/private/machine_internal.h"
#include "pc/private/pic.h"

namespace {

constexpr uint32_t kBusCyclesPerSecond = 1000000;

MachineTime g_now = 0;
uint32_t g_cycle_fraction = 0;  // clocks * 1,000,000 not yet added to g_now
bool g_interrupts_enabled = true;
bool g_pic_may_present = true;  // false: nothing to acknowledge until the controllers change
int g_handler_depth = 0;
uint64_t g_dispatch_count = 0;
uint64_t g_yield_count = 0;
uint64_t g_input_at = 0;  // the next yield point that can have host input
uint64_t g_event_count = 0;
InterruptHandler g_vectors[256];
MachineTime g_devices_at = kNever;       // the time the scheduler last advanced the devices to
MachineTime g_next_event_seen = kNever;  // the earliest device event as last looked up
bool g_events_changed = true;            // a device changed since g_next_event_seen was found

void DispatchPending() {
    uint8_t vector;
    while (g_interrupts_enabled && g_pic_may_present) {
        if (!PicAcknowledge(&vector)) {
            g_pic_may_present = false;
            return;
        }
        InterruptHandler handler = g_vectors[vector];
        g_interrupts_enabled = false;
        ++g_handler_depth;
        ++g_dispatch_count;
        if (handler) {
            handler();
        }
        --g_handler_depth;
        g_interrupts_enabled = true;
    }
}

}  // namespace

void ResetCpu() {
    g_now = 0;
    g_cycle_fraction = 0;
    g_interrupts_enabled = true;
    g_pic_may_present = true;
    g_handler_depth = 0;
    g_yield_count = 0;
    g_input_at = 0;
    g_devices_at = kNever;
    g_events_changed = true;
    for (InterruptHandler& handler : g_vectors) {
        handler = nullptr;
    }
}

MachineTime Now() {
    return g_now;
}

MachineTime MachineClock() {
    return g_now;
}

void AdvanceMachineClock(MachineTime time) {
    if (time > g_now) {
        g_now = time;
    }
}

void AddPortAccessTime() {
    g_cycle_fraction += static_cast<uint32_t>(kPitClock);
    while (g_cycle_fraction >= kBusCyclesPerSecond) {
        g_cycle_fraction -= kBusCyclesPerSecond;
        ++g_now;
    }
}

void PicChanged() {
    g_pic_may_present = true;
}

void DisableInterrupts() {
    g_interrupts_enabled = false;
}

void EnableInterrupts() {
    g_interrupts_enabled = true;
    YieldPoint();
}

bool InterruptsEnabled() {
    return g_interrupts_enabled;
}

bool SaveAndDisableInterrupts() {
    const bool enabled = g_interrupts_enabled;
    DisableInterrupts();
    return enabled;
}

void RestoreInterrupts(bool enabled) {
    if (enabled) EnableInterrupts();
}

InterruptHandler ReadVectorTable(uint8_t vector) {
    return g_vectors[vector];
}

void WriteVectorTable(uint8_t vector, InterruptHandler handler) {
    g_vectors[vector] = handler;
}

uint64_t YieldCount() {
    return g_yield_count;
}

void DeviceEventsChanged() {
    g_events_changed = true;
}

namespace {

// The earliest device event, looked up again only when a device changed or the clock has
// reached the one found last.
MachineTime NextDeviceEvent() {
    if (g_events_changed || g_now >= g_next_event_seen) {
        const bool every = g_events_changed;
        g_events_changed = false;
        g_next_event_seen = LookUpDeviceEvents(every, g_now);
    }
    return g_next_event_seen;
}

// Runs the device events that are due, each followed by the interrupts it raised, and brings
// the devices up to the clock.
void RunDueEvents() {
    while (NextDeviceEvent() <= g_now) {
        ++g_event_count;
        g_devices_at = g_now;
        AdvanceDevices(g_devices_at);
        NextDeviceEvent();  // the handlers' own yield points find it in place
        DispatchPending();
    }
    if (g_now != g_devices_at) {
        g_devices_at = g_now;
        AdvanceDevices(g_devices_at);
    }
}

}  // namespace

void YieldPoint() {
    ++g_yield_count;
    if (g_yield_count >= g_input_at) {
        g_input_at = ApplyHostInput(g_yield_count);
    }
    if (g_interrupts_enabled && g_pic_may_present) {
        DispatchPending();
    }
    if (g_events_changed || g_now >= g_next_event_seen) {
        RunDueEvents();
    }
}

// Sleeps until `next`, or until host input comes before it: the clock then stands at the
// host time of its coming. A host that wakes the CPU with nothing to apply is slept on.
void SleepUntil(MachineTime next) {
    const Host* host = CurrentHost();
    while (host && next > g_now && !HostInputPending()) {
        host->wait_until(next);
        const MachineTime reached = HostNow();
        if (reached >= next) {
            AdvanceMachineClock(next);
        } else if (HostInputPending()) {
            AdvanceMachineClock(reached);
        }
    }
}

void WaitForInterruptUntil(MachineTime deadline) {
    uint64_t dispatches = g_dispatch_count;
    uint64_t events = g_event_count;
    YieldPoint();
    if (dispatches != g_dispatch_count || events != g_event_count) {
        return;
    }
    MachineTime next = NextDeviceEvent();
    if (deadline < next) {
        next = deadline;
    }
    const MachineTime recorded = PlaybackInputTime(g_yield_count + 1);
    if (recorded < next) {
        next = recorded;
    }
    SleepUntil(next);
    YieldPoint();
}

void WaitForInterrupt() {
    WaitForInterruptUntil(kNever);
}

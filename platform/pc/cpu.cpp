// The CPU model: the interrupt flag, the vector table and the scheduler that runs device
// events in time order and dispatches interrupts at yield points.
//
// Machine time moves only forward: by one bus cycle per port access, to the time of each
// device event as it is processed, and when the CPU waits. Only a wait looks at the host's
// clock (SDL: the steady clock): it ends at the next device event, or earlier at the host
// time at which host input came. Between two waits the CPU thread's work therefore depends on
// the program and its input alone, never on how fast the host ran it, which is what makes a
// run repeat exactly from its recorded input (run_record.h).
#include "platform/pc/cpu.h"

#include "platform/pc/private/devices.h"
#include "platform/pc/private/machine_internal.h"
#include "platform/pc/private/pic.h"

namespace {

bool g_interrupts_enabled = true;
int g_handler_depth = 0;
uint64_t g_dispatch_count = 0;
uint64_t g_yield_count = 0;
uint64_t g_event_count = 0;
InterruptHandler g_vectors[256];
MachineTime g_devices_at = kNever;       // the time the scheduler last advanced the devices to
MachineTime g_next_event_seen = kNever;  // the earliest device event the last yield found

void DispatchPending() {
    uint8_t vector;
    while (g_interrupts_enabled && PicAcknowledge(&vector)) {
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
    g_interrupts_enabled = true;
    g_handler_depth = 0;
    g_yield_count = 0;
    g_devices_at = kNever;
    for (InterruptHandler& handler : g_vectors) {
        handler = nullptr;
    }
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

void YieldPoint() {
    ++g_yield_count;
    ApplyHostInput({g_yield_count, MachineClock()});
    DispatchPending();
    for (;;) {
        g_next_event_seen = EarliestDeviceEvent();
        if (g_next_event_seen > MachineClock()) {
            break;
        }
        ++g_event_count;
        AdvanceMachineClock(g_next_event_seen);
        g_devices_at = MachineClock();
        AdvanceDevices(g_devices_at);
        DispatchPending();
    }
    if (MachineClock() != g_devices_at) {
        g_devices_at = MachineClock();
        AdvanceDevices(g_devices_at);
    }
}

// Sleeps until `next`, or until host input comes before it: the clock then stands at the
// host time of its coming. A host that wakes the CPU with nothing to apply is slept on.
void SleepUntil(MachineTime next) {
    const Host* host = CurrentHost();
    while (host && next > MachineClock() && !HostInputPending()) {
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
    MachineTime next = g_next_event_seen;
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

// The CPU model: the interrupt flag, the vector table and the scheduler that runs device
// events in time order and dispatches interrupts at yield points.
//
// Machine time moves only forward: by one bus cycle per port access, to the time of each
// device event as it is processed, and when the CPU waits. Outside every handler, with
// interrupts enabled and no request held back, the machine clock also catches up with the
// host's clock (SDL: the steady clock); the events on the way are processed one at a time in
// time order, each interrupt dispatched with the clock set to the moment it fell due. Inside
// a handler the clock does not catch up, so an interrupt held back by the one in service is
// not merged with later ones of the same line while the handler runs.
#include "platform/pc/cpu.h"

#include "platform/pc/private/devices.h"
#include "platform/pc/private/machine_internal.h"
#include "platform/pc/private/pic.h"

namespace {

bool g_interrupts_enabled = true;
int g_handler_depth = 0;
uint64_t g_dispatch_count = 0;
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

bool MayCatchUp() {
    return g_handler_depth == 0 && g_interrupts_enabled && !PicHasRequest();
}

}  // namespace

void ResetCpu() {
    g_interrupts_enabled = true;
    g_handler_depth = 0;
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

void YieldPoint() {
    DispatchPending();
    MachineTime host_now = HostNow();
    bool may_catch_up;
    for (;;) {
        may_catch_up = MayCatchUp();
        MachineTime limit = MachineClock();
        if (may_catch_up && host_now > limit) {
            limit = host_now;
        }
        g_next_event_seen = EarliestDeviceEvent();
        if (g_next_event_seen > limit) {
            break;
        }
        ++g_event_count;
        AdvanceMachineClock(g_next_event_seen);
        g_devices_at = MachineClock();
        AdvanceDevices(g_devices_at);
        DispatchPending();
    }
    if (may_catch_up) {
        AdvanceMachineClock(host_now);
    }
    if (MachineClock() != g_devices_at) {
        g_devices_at = MachineClock();
        AdvanceDevices(g_devices_at);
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
    if (next > MachineClock()) {
        const Host* host = CurrentHost();
        if (host) {
            host->wait_until(next);
        }
        MachineTime reached = HostNow();
        AdvanceMachineClock(reached < next ? reached : next);
    }
    YieldPoint();
}

void WaitForInterrupt() {
    WaitForInterruptUntil(kNever);
}

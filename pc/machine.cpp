// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual PC as a whole: the device list and running a program.
#include "pc/host_api/machine.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "pc/dos.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/private/devices.h"
#include "pc/private/machine_internal.h"

// The devices, each defined in its own file. A device is added here once; reset runs in
// this order, so the host input comes first (nothing posted before the run is taken), then the
// interrupt controller and the BIOS and DOS (which program the others) come after the hardware; the
// mouse driver, loaded by DOS, comes last.
extern const Device ReplayInputDevice;
extern const Device PicDevice;
extern const Device PitDevice;
extern const Device KeyboardControllerDevice;
extern const Device VgaDevice;
extern const Device BiosDevice;
extern const Device DosDevice;
extern const Device DmaDevice;
extern const Device SoundBlasterDevice;
extern const Device OplDevice;
extern const Device MixerDevice;
extern const Device MouseDevice;

namespace {

const Device* const kDevices[] = {
    &ReplayInputDevice, &PicDevice,  &PitDevice,          &KeyboardControllerDevice,
    &VgaDevice,         &DmaDevice,  &SoundBlasterDevice, &OplDevice,
    &MixerDevice,       &BiosDevice, &DosDevice,          &MouseDevice,
};
constexpr size_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

// The devices with an advance or a next event, in the order of kDevices, listed when a program
// starts. Each has its next event as last looked up, and whether the next AdvanceDevices
// brings it up to the clock: it was looked up because its event had come or because devices
// changed (a device without events always is).
struct TimedDevice {
    void (*advance)(MachineTime now);
    MachineTime (*next_event)();
    MachineTime next;
    bool due;
};
TimedDevice g_timed[kDeviceCount];
size_t g_timed_count = 0;

// The end of the running program, carried from DosTerminate, JumpToResetEntry or a host's
// StopProgram up to RunProgram. Platform code only; game code never sees it.
struct ProgramExit {
    int status;
};

const Host* g_host = nullptr;
// Written by the CPU thread when it starts the program, read by host threads asking whether
// they are it.
std::atomic<std::thread::id> g_cpu_thread;

}  // namespace

// Closes what the DOS kept open for the program (its files).
void DosCloseAllFiles();
// Publishes the final display for hosts on other threads.
void VgaPublishSnapshot();

MachineConfig& Config() {
    static MachineConfig config;
    return config;
}

MachineTime HostNow() {
    return g_host ? g_host->now() : MachineClock();
}

MachineTime LookUpDeviceEvents(bool every, MachineTime now) {
    MachineTime earliest = kNever;
    for (size_t i = 0; i < g_timed_count; ++i) {
        TimedDevice& device = g_timed[i];
        if (device.next_event && (every || device.next <= now)) {
            device.next = device.next_event();
            device.due = true;
        }
        if (device.next < earliest) {
            earliest = device.next;
        }
    }
    return earliest;
}

void AdvanceDevices(MachineTime now) {
    for (size_t i = 0; i < g_timed_count; ++i) {
        TimedDevice& device = g_timed[i];
        if (device.due) {
            device.due = device.next_event == nullptr;
            if (device.advance) {
                device.advance(now);
            }
        }
    }
}

bool OnCpuThread() {
    return std::this_thread::get_id() == g_cpu_thread;
}

const Host* CurrentHost() {
    return g_host;
}

void StopProgram(int status) {
    throw ProgramExit{status};
}

void DosTerminate(uint8_t status) {
    StopProgram(status);
}

void ReportHostFileProblem(const FileProblem& problem) {
    if (g_host != nullptr && g_host->file_problem != nullptr) g_host->file_problem(problem);
}

int RunProgram(const Host* host, int (*program)()) {
    g_host = host;
    g_cpu_thread = std::this_thread::get_id();
    MarkMemoryUsable(0, kMemorySize);
    std::memset(PhysicalPointer(0), 0, kMemorySize);
    UnmapAllPorts();
    ResetCpu();
    g_timed_count = 0;
    for (const Device* device : kDevices) {
        if (device->advance || device->next_event) {
            g_timed[g_timed_count++] = {device->advance, device->next_event, kNever, true};
        }
    }
    for (const Device* device : kDevices) {
        if (device->reset) {
            device->reset();
        }
    }
    int status;
    try {
        status = program();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    DosCloseAllFiles();
    VgaPublishSnapshot();
    g_host = nullptr;
    return status;
}

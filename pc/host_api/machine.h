// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual PC as a whole: machine time, devices, and running a program on it.
//
// This header is for the virtual PC's own devices and for the hosts. Game code includes
// cpu.h, ports.h, memory.h, bios.h, dos.h and mouse_driver.h instead.
#pragma once

#include <cstddef>
#include <cstdint>

// Machine time, counted in PIT input clocks (1,193,182 per second).
using MachineTime = uint64_t;
constexpr MachineTime kPitClock = 1193182;
constexpr MachineTime kNever = ~MachineTime{0};

// Converts between machine time and real units (rounded down).
constexpr MachineTime MillisecondsToMachineTime(uint64_t ms) {
    return ms * kPitClock / 1000;
}
constexpr uint64_t MachineTimeToMicroseconds(MachineTime t) {
    return t * 1000000 / kPitClock;
}

// The current machine time: it never runs backwards. Each port access adds 1 us.
MachineTime Now();

// A device of the virtual PC. Every device is registered once, by the machine itself.
//  reset:      back to power-on state (called by RunProgram before the program starts, in
//              the order of the machine's device list; map the device's ports here)
//  advance:    bring the device's state up to `now` (raise IRQs that fell due, and so on);
//              called with non-decreasing times: at every device event (all devices'
//              events in time order, one at a time) and at yield points after a device
//              changed. Before the device's next event it must change nothing: the
//              scheduler skips the devices while no event is due.
//  next_event: the earliest machine time at which the device changes on its own (an IRQ,
//              a retrace edge, the end of a transfer, an FM timer flag), or kNever. It
//              stays the same until machine time reaches it or the device changes, and a
//              change other than by its own advance calls DeviceEventsChanged (devices.h).
struct Device {
    const char* name;  // its module's name: the .cpp file in pc/ that holds it
    void (*reset)();
    void (*advance)(MachineTime now);
    MachineTime (*next_event)();
};

// A file the DOS could not read or save in the host's folder, or whose lock between programs it
// could not take (kLock: the DOS went ahead without it). The program gets the DOS error as DOS
// gives it; the player is told by the host, which words the message.
enum class FileAction : uint8_t { kRead, kSave, kLock };
struct FileProblem {
    FileAction action;
    const char* dos_name;   // the name the program used, "KWADOX2.HST"
    const char* host_path;  // the file in the host's folder (a symbolic link's target)
    int error;              // the host's errno, or 0: the file is not a regular file
};

// The host side of the machine: implemented by the SDL, headless and web hosts.
// Only these calls cross from the virtual PC to the host.
struct Host {
    // Whether a display exists. Without one the video BIOS reports no VGA card.
    bool has_display;
    // The host's current machine time. SDL: follows the steady clock (never backwards,
    // skipping ahead after a long stall); headless: the virtual clock.
    MachineTime (*now)();
    // Blocks until machine time reaches `deadline` or host input arrives, whichever is
    // first. Headless: jumps the virtual clock to `deadline` (and feeds scripted input that
    // falls due on the way). Never requires a second thread.
    void (*wait_until)(MachineTime deadline);
    // The display contents changed (video memory, palette, mode or pointer). The host reads
    // them with TakeDisplaySnapshot when it next draws.
    void (*display_changed)();
    // A file could not be read or saved (any file but a missing one that was only looked
    // for). Called on the CPU thread, once for each failed read or save; must not block.
    void (*file_problem)(const FileProblem& problem);
    // The program's standard output, its own bytes in the font's code page; the host shows
    // them in its terminal's encoding. Called on the CPU thread.
    void (*write_output)(const char* bytes, size_t length);
};

// Runs `program` as the machine's program on the calling thread (the CPU thread) with
// `host` underneath. Resets every device first. Returns the program's exit status: the
// value `program` returned, or the status passed to DosTerminate.
int RunProgram(const Host* host, int (*program)());

// Tells the running program's host of a problem with a file of the host's own (a replay it
// keeps), as the DOS tells it of the program's. On the CPU thread; nothing outside a run.
void ReportHostFileProblem(const FileProblem& problem);

// Ends the running program at once with `status`, as DosTerminate does (for hosts: a script
// that ends, a shot that cannot be written). Only from the CPU thread, inside RunProgram.
[[noreturn]] void StopProgram(int status);

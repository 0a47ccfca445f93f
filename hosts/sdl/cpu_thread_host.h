// SPDX-License-Identifier: GPL-2.0-or-later
// The Host of the SDL program: machine time follows the steady clock, and the CPU thread
// sleeps on a condition variable until host input arrives or its deadline's wake moment
// comes. The interrupts and device events that fall due between two wake moments run
// together on waking, in time order and each at its own machine time, so a waiting program
// costs one wake-up a moment (not one an interrupt) and the music's timer, sounds and
// retraces keep their exact times. The moments fall on every retrace's start; with sound,
// twice as often, so that the mixer's short lead covers the time between two.
#pragma once

#include "pc/host_api/machine.h"

constexpr MachineTime kCpuWakeRate = 70;
constexpr MachineTime kCpuWakeRateWithSound = 140;

// Starts machine time at 0 now, with `wake_rate` wake moments a second. On the CPU thread,
// `display_changed` runs whenever the display changes and `file_problem` when a file could
// not be read or saved, neither of which may block; `going_to_sleep` runs each time the CPU
// thread is about to sleep (null: nothing).
const Host* StartCpuThreadHost(bool has_display, void (*display_changed)(),
                               void (*file_problem)(const FileProblem&), void (*going_to_sleep)(),
                               MachineTime wake_rate);

// Host input arrived for the machine: ends the CPU thread's sleep. For a while after it,
// each time the program waits again the display is published at once (not at the next
// retrace), so what the input changed is seen without a frame's delay.
void WakeCpuThread();

// The machine time the host clock shows now (ahead of the CPU thread's while it sleeps or
// catches up); from any thread.
MachineTime CpuThreadHostClock();
// A replay's pace: machine time runs `speed` times as fast as the steady clock, or stands
// still while `paused`.
void SetPlaybackPace(int speed, bool paused);
// While paused: machine time moves on by `clocks` and stands again.
void StepPlayback(MachineTime clocks);
// Ends the program at its next wait (a replay the viewer closed: it takes no input to quit).
void StopCpuThreadProgram();

// SPDX-License-Identifier: GPL-2.0-or-later
// A replay on the headless machine: the recorded settings, the recorded input at its own
// yield points and the recorded score file in a folder of its own, on the virtual clock, up to
// the end of the replay's game.
#pragma once

#include <string>
#include <vector>

#include "hosts/replay/replay.h"

struct ReplayRun {
    std::string error;              // the run could not be set up; nothing else is filled
    std::vector<ReplayMark> marks;  // as the program set them, up to the replay's last
    bool reached_end = false;       // the program set as many marks as the replay holds
    uint32_t final_display = 0;     // the display's check at the last of them
    PlaybackProgress playback = {0, false, 0, {0, 0}};
    MachineTime end = 0;  // machine time when the run stopped
};

// Machine time a replay may run past its last mark before it is given up.
constexpr MachineTime kReplayGrace = kPitClock;

// The program a replay is run with: its main function and the name of its score file.
struct ReplayedProgram {
    int (*main)();
    const char* score_file_name;
};

ReplayRun RunReplay(const ReplayedProgram& program, const Replay& replay);

// SPDX-License-Identifier: GPL-2.0-or-later
// Running a program under a parsed script on the headless host: the script's input at its
// machine times, its shots saved as PNG files, the audio optionally captured in lockstep with
// the virtual clock.
#pragma once

#include <string>

#include "hosts/headless/script.h"
#include "hosts/headless/wav_file.h"

// The status of a run that a failed shot ended.
constexpr int kScriptFailedStatus = 2;

struct ScriptOutcome {
    int status;         // the program's, kStoppedStatus or kScriptFailedStatus
    bool stopped;       // the script ended with the program still running
    std::string error;  // why a shot failed; empty otherwise
    MachineTime end;    // machine time at the end
};

// Runs `program` with Config() as it stands (apply the script's settings first). With `audio`
// the sound is rendered up to machine time at every wait and at the end, and appended to it.
ScriptOutcome RunScript(int (*program)(), const Script& script, WavFile* audio);

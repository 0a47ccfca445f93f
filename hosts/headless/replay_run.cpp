// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/replay_run.h"

#include "hosts/headless/headless_host.h"
#include "hosts/replay/replay.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/machine_config.h"

namespace {

// Plays a recorded game on the headless host and collects the marks the program sets. RunReplay
// prepares the folder, settings, input and observer and starts the program; OnMark fills the
// result through g_run during the run and stops the program once g_mark_count marks have arrived.
ReplayRun* g_run = nullptr;
size_t g_mark_count = 0;

void OnMark(RunStamp at, uint8_t mark, const uint8_t* record, uint8_t size) {
    g_run->marks.push_back({at, mark, std::vector<uint8_t>(record, record + size)});
    if (g_run->marks.size() < g_mark_count) return;
    g_run->reached_end = true;
    g_run->final_display = CurrentDisplayCheck();
    StopProgram(0);
}

}  // namespace

ReplayRun RunReplay(const ReplayedProgram& program, const Replay& replay) {
    ReplayRun run;
    std::string folder;
    if (!MakeReplayFolder(replay, program.score_file_name, &folder, &run.error)) return run;
    Config() = replay.config;
    Config().dos_folder = folder;
    g_run = &run;
    g_mark_count = replay.marks.size();
    SetRunObserver({nullptr, OnMark});
    PlayInput(replay.inputs.data(), replay.inputs.size());
    SetAudioFollowsClock(false);
    HeadlessRun headless;
    // Needs at least one recorded mark. A program that sets too few marks is cut off at this time,
    // with reached_end still false.
    headless.stop_at = replay.marks.back().at.time + kReplayGrace;
    const HeadlessOutcome outcome = RunHeadless(program.main, headless);
    run.playback = PlaybackState();
    run.end = outcome.end;
    PlayInput(nullptr, 0);
    SetRunObserver({nullptr, nullptr});
    // Cleared after the observer is removed, because OnMark writes through this pointer to a
    // local.
    g_run = nullptr;
    RemoveReplayFolder(folder);
    return run;
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include <memory>

#include "hosts/replay/replay.h"
#include "pc/dos.h"

namespace {

// Keeps one replay in memory while the program runs. StartRecording copies the starting state and
// registers two observers, which append inputs and marks as they are reported. At a game-end mark
// the replay so far goes to the callback.
Replay g_recording;
void (*g_game_ended)(const Replay& replay) = nullptr;

void OnInput(const StampedInput& input) {
    g_recording.inputs.push_back(input);
}

void OnMark(RunStamp at, uint8_t mark, const uint8_t* record, uint8_t size) {
    g_recording.marks.push_back({at, mark, std::vector<uint8_t>(record, record + size)});
    if (mark != kMarkGameEnd || !g_game_ended) return;
    // Nothing is cleared here, so a second game's replay also holds the first one's inputs and
    // marks.
    g_recording.final_display = CurrentDisplayCheck();
    g_game_ended(g_recording);
}

}  // namespace

void StartRecording(const Replay& start, void (*game_ended)(const Replay& replay)) {
    g_recording = start;
    g_recording.inputs.clear();
    g_recording.marks.clear();
    g_game_ended = game_ended;
    SetRunObserver({OnInput, OnMark});
}

void StopRecording() {
    SetRunObserver({nullptr, nullptr});
    g_game_ended = nullptr;
}

uint32_t CurrentDisplayCheck() {
    const auto snapshot = std::make_unique<DisplaySnapshot>();
    TakeDisplaySnapshot(snapshot.get());
    return DisplayCheck(*snapshot);
}

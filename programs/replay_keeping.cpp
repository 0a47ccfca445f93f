// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/replay_keeping.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "frontend/replay_marks.h"
#include "hosts/replay/replay.h"
#include "pc/host_api/machine.h"

namespace {

std::string g_dos_folder;
void (*g_send)(const Replay& replay) = nullptr;

// The replay's game is behind a row of the best-five tables the score file holds.
bool BehindTableRow(const Replay& replay, const std::vector<uint8_t>& score_file) {
    if (replay.marks.empty()) return false;
    const std::vector<uint8_t>& record = replay.marks.back().record;
    return ScoreFileHoldsResult(score_file.data(), score_file.size(), record.data(), record.size());
}

// A replay that could not be kept is told as the DOS tells of the score file.
void KeepGameReplay(const Replay& replay) {
    std::string path;
    int error = 0;
    if (!StoreReplay(g_dos_folder, replay, kScoreFileName, BehindTableRow, &path, &error)) {
        ReportHostFileProblem(
            FileProblem{FileAction::kSave, "the game's replay", path.c_str(), error});
    }
    if (g_send != nullptr) g_send(replay);
}

}  // namespace

void RecordGames(const MachineConfig& config, const std::string& program, const std::string& host) {
    g_dos_folder = config.dos_folder;
    Replay start;
    start.program = program;
    start.host = host;
    start.recorded = static_cast<uint64_t>(std::time(nullptr));
    start.config = config;
    std::string reason;
    start.score_file_present = ReadSmallFile(InDosFolder(config.dos_folder, kScoreFileName),
                                             kMaxReplayScoreFile, &start.score_file, &reason);
    StartRecording(start, KeepGameReplay);
}

void AlsoSendGames(void (*kept)(const Replay& replay)) {
    g_send = kept;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// Prints the figures of recording and replaying, each measured in a process of its own (as
// the programs run, one program run a process):
// - a Kill game played by a script (a key every 150 ms: moves and turns, a drop every
//   twentieth) run without and with the recorder: the recorder's cost per minute of play,
//   the time to keep the game's replay and its size per minute;
// - a game paused for an hour (the timer and the music run on) and then quit: how long
//   --verify takes for an hour of play (the whole process, as kwadox2-sim --verify runs).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/main_program.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "hosts/replay/replay.h"
#include "pc/host_api/machine_config.h"
#include "programs/replay_commands.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStart[] =
    "seed 777\nenv BLASTER=A220 I7 D1 T4\nwait 1200 ms\nkey Space\nwait 1500 ms\n"
    "type \"Bench\"\nkey Up\nkey Up\nkey Up\nwait 200 ms\nkey Enter\nwait 3000 ms\n";

struct Figures {
    double run_seconds;
    double store_seconds;  // writing the last game's replay into a replays folder
    double minutes;        // machine time up to the last game's end
    double inputs;
    double bytes;
    double verify_seconds;
    bool verified;
};

std::vector<Replay> g_games;
std::string g_self;

void Keep(const Replay& replay) {
    g_games.push_back(replay);
}

std::string PlayedGame(int minutes) {
    const char* const taps[] = {"Left", "Up", "Right", "Right", "Left"};
    std::string script = kStart;
    for (int i = 0; i < minutes * 400; ++i) {
        script += std::string("key ") + (i % 20 == 19 ? "Space" : taps[i % 5]) + "\nwait 120 ms\n";
    }
    return script + "key Esc\nwait 12000 ms\n";
}

std::string PausedGame(int minutes) {
    return std::string(kStart) + "key Backspace\nwait " + std::to_string(minutes * 60) +
           "000 ms\nkey Backspace\nwait 1000 ms\nkey Esc\nwait 12000 ms\n";
}

// Runs the script (with the recorder when `record`); when `verify`, the last game's replay is
// written to "game.kx2r" and verified in a process of its own.
Figures Measure(const std::string& text, bool record, bool verify) {
    Figures figures = {};
    Script script;
    std::string error;
    if (!ParseScript(text, &script, &error)) return figures;
    ApplyScriptSettings(script, &Config());
    Replay start;
    start.config = Config();
    if (record) StartRecording(start, Keep);
    const Clock::time_point began = Clock::now();
    RunScript(KwadoxMain, script, nullptr);
    figures.run_seconds = std::chrono::duration<double>(Clock::now() - began).count();
    StopRecording();
    if (g_games.empty()) return figures;
    const Replay& last = g_games.back();
    figures.minutes = static_cast<double>(last.marks.back().at.time) / kPitClock / 60;
    figures.inputs = static_cast<double>(last.inputs.size());
    figures.bytes = static_cast<double>(EncodeReplay(last).size());
    const Clock::time_point store_began = Clock::now();
    int store_error = 0;
    if (!StoreReplay("", last, "KWADOX2.HST", nullptr, &error, &store_error)) return figures;
    figures.store_seconds = std::chrono::duration<double>(Clock::now() - store_began).count();
    if (verify) {
        const std::vector<uint8_t> bytes = EncodeReplay(last);
        FILE* file = std::fopen("game.kx2r", "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            return figures;
        }
        std::fclose(file);
        const Clock::time_point verify_began = Clock::now();
        figures.verified = std::system((g_self + " verify > verify.txt").c_str()) == 0;
        figures.verify_seconds = std::chrono::duration<double>(Clock::now() - verify_began).count();
    }
    return figures;
}

// Measure() in a process of its own, in a folder of its own (no score file a run before left):
// this program run again with the measurement's name.
Figures InChild(const char* self, const char* which) {
    Figures figures = {};
    std::filesystem::create_directory(which);
    const std::string command =
        std::string("cd ") + which + " && '" + self + "' " + which + " > /dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return figures;
    pclose(child);
    FILE* result = std::fopen((std::string(which) + "/" + which).c_str(), "rb");
    if (result == nullptr) return figures;
    if (std::fread(&figures, sizeof figures, 1, result) != 1) figures = {};
    std::fclose(result);
    return figures;
}

// --verify of "game.kx2r", as kwadox2-sim does it.
int VerifyGame() {
    Replay replay;
    std::string reason;
    if (!ReadReplayFile("game.kx2r", &replay, &reason)) return kReplayUnreadable;
    return VerifyReplay(replay, replay.program, stdout);
}

// The measurement `which` in this process; its figures go to the file of that name.
int MeasureOne(const std::string& which) {
    if (which == "verify") return VerifyGame();
    const std::string played = PlayedGame(10);
    const Figures figures = which == "plain"    ? Measure(played, false, false)
                            : which == "record" ? Measure(played, true, false)
                                                : Measure(PausedGame(60), true, true);
    FILE* result = std::fopen(which.c_str(), "wb");
    if (result == nullptr) return 1;
    std::fwrite(&figures, sizeof figures, 1, result);
    return std::fclose(result) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc == 2) return MeasureOne(argv[1]);
    const std::string& self = g_self;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kwadox2-bench-replay-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // The shortest of three runs each, against the noise of a shared machine.
    Figures plain = InChild(self.c_str(), "plain");
    Figures recorded = InChild(self.c_str(), "record");
    for (int i = 0; i < 2; ++i) {
        std::filesystem::remove_all("plain");
        std::filesystem::remove_all("record");
        const Figures p = InChild(self.c_str(), "plain");
        const Figures r = InChild(self.c_str(), "record");
        if (p.run_seconds < plain.run_seconds) plain = p;
        if (r.run_seconds < recorded.run_seconds) recorded = r;
    }
    const Figures hour = InChild(self.c_str(), "hour");
    std::printf("scripted game             %.1f minutes of play, %.0f inputs (%.0f a minute)\n",
                recorded.minutes, recorded.inputs, recorded.inputs / recorded.minutes);
    std::printf("replay size               %.0f bytes, %.0f bytes per minute of play\n",
                recorded.bytes, recorded.bytes / recorded.minutes);
    std::printf("run without the recorder  %.3f s\n", plain.run_seconds);
    std::printf("run with the recorder     %.3f s\n", recorded.run_seconds);
    std::printf("recorder's cost           %.3f ms of CPU per minute of play (the difference)\n",
                (recorded.run_seconds - plain.run_seconds) * 1000 / recorded.minutes);
    std::printf("keeping a game's replay   %.3f ms (encoded and written at the game's end)\n",
                recorded.store_seconds * 1000);
    std::printf("--verify, paused game     %.3f s for %.1f minutes of play (%s)\n",
                hour.verify_seconds, hour.minutes, hour.verified ? "verified" : "NOT verified");
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return hour.verified ? 0 : 1;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2: the game in a window, every game kept as a replay beside the score file; with
// --replay FILE a recorded game shown again. See --help and the manual page kwadox2(6).
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "frontend/main_program.h"
#include "hosts/desktop/command_line.h"
#include "hosts/desktop/host_locale.h"
#include "hosts/desktop/xdg_folders.h"
#include "hosts/replay/replay.h"
#include "hosts/sdl/game_folders.h"
#include "hosts/sdl/game_options.h"
#include "hosts/sdl/input_bindings.h"
#include "hosts/sdl/replay_viewer.h"
#include "hosts/sdl/sdl_program.h"
#include "hosts/sdl/window_settings.h"
#include "lemmings/score_tables.h"
#include "pc/host_api/machine_config.h"
#include "programs/game_league.h"
#include "programs/replay_keeping.h"

namespace {

constexpr char kProgram[] = "kwadox2";
constexpr int kNoFolderStatus = 1;
constexpr int kMismatchStatus = 1;
constexpr int kUnreadableReplayStatus = 2;
constexpr uint32_t kSecondsPerDay = 24 * 3600;

// --- Recording ------------------------------------------------------------------------------

// The real-time clock at start-up, which the program's random sequence starts from.
uint32_t LocalSecondsOfDay(time_t now) {
    tm parts = {};
    if (!localtime_r(&now, &parts)) return 0;
    return static_cast<uint32_t>(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec) %
           kSecondsPerDay;
}

// --- Playback -------------------------------------------------------------------------------

const Replay* g_replay = nullptr;
size_t g_marks_seen = 0;
bool g_final_display_matches = false;

// At the replay's last mark the program stops; the window keeps the picture it ended on.
void OnReplayMark(RunStamp, uint8_t, const uint8_t*, uint8_t) {
    if (++g_marks_seen < g_replay->marks.size()) return;
    g_final_display_matches = CurrentDisplayCheck() == g_replay->final_display;
    std::printf(g_final_display_matches
                    ? "kwadox2: the replay ended on the game's final picture\n"
                    : "kwadox2: the replay did not end on the game's final picture\n");
    std::fflush(stdout);
    StopProgram(0);
}

// Puts the DOS folder of this run into `config`; false with the exit status when there is
// none.
bool ChooseDosFolder(const GameOptions& options, MachineConfig* config, int* status) {
    std::string error;
    if (!options.dir.empty()) {
        if (IsFolder(options.dir, &error)) {
            config->dos_folder = options.dir;
            return true;
        }
        *status = ReportUsageError(kProgram, "cannot use --dir " + error);
        return false;
    }
    if (!PrepareDefaultDosFolder(&config->dos_folder, &error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        *status = kNoFolderStatus;
        return false;
    }
    const std::string note = UnusedFileNote(config->dos_folder, kScoreFileName);
    if (!note.empty()) std::fprintf(stderr, "%s: note: %s\n", kProgram, note.c_str());
    return true;
}

void ApplyChoices(const GameOptions& options, MachineConfig* config) {
    if (options.no_sound) config->sound_card.present = false;
    if (options.no_mouse) config->has_mouse = false;
    if (options.no_music) config->environment.emplace_back(kStartOptionsVariable, kNoMusicWord);
}

// The window as it was last time, unless the command line asks for another.
WindowSettings ChosenWindow(const GameOptions& options, const WindowSettings& remembered) {
    WindowSettings window = remembered;
    if (options.scale > 0) {
        window.width = options.scale * kScaleWidth;
        window.height = options.scale * kScaleHeight;
    }
    if (options.scale > 0) window.sized = true;
    if (options.full_screen >= 0) window.full_screen = options.full_screen == 1;
    if (options.volume >= 0) window.volume = options.volume;
    if (!options.league.empty()) window.league = options.league;
    if (options.no_league) window.league.clear();
    return window;
}

bool SameWindow(const WindowSettings& a, const WindowSettings& b) {
    return a.width == b.width && a.height == b.height && a.full_screen == b.full_screen &&
           a.volume == b.volume && a.league == b.league;
}

// The player's keys and buttons from the bindings file, each problem with it told.
InputBindings PlayerBindings() {
    const std::string path = BindingsPath();
    std::vector<std::string> problems;
    InputBindings bindings = LoadBindings(path, &problems);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), problem.c_str());
    }
    return bindings;
}

WindowComforts ChosenComforts(const GameOptions& options) {
    WindowComforts comforts;
    comforts.bindings = PlayerBindings();
    comforts.bindings_path = BindingsPath();
    comforts.screenshot_folder = ScreenshotFolder();
    comforts.screenshot_scale = options.screenshot_scale;
    return comforts;
}

// --bind: the bindings in force, in the file's own form.
int ListBindings() {
    std::fputs(FormatBindings(PlayerBindings()).c_str(), stdout);
    return 0;
}

// Runs the game in its window and remembers the window for the next run. With a league
// chosen (now or before), each game's replay is sent to it.
int RunInWindow(const GameOptions& options, const std::string& dos_folder) {
    const std::string path = WindowSettingsPath();
    const WindowSettings remembered = LoadWindowSettings(path);
    const WindowSettings chosen = ChosenWindow(options, remembered);
    WindowSettings shown = chosen;
    std::string error;
    // A league remembered by a build that has one, and now has not, is not sent to.
    const bool league = !chosen.league.empty() && CheckLeagueChoice(chosen.league, &error);
    if (league) StartLeague(chosen.league, dos_folder);
    const int status = RunSdlProgram(KwadoxMain, chosen, &shown, nullptr, ChosenComforts(options));
    if (league) StopLeague();
    shown.league = chosen.league;
    if (!path.empty() && !SameWindow(shown, remembered) &&
        !SaveWindowSettings(path, shown, &error)) {
        std::fprintf(stderr, "%s: the window's settings were not saved: %s\n", kProgram,
                     error.c_str());
    }
    return status;
}

// Shows a recorded game in the window, in a DOS folder of its own: replaying never touches
// the player's score file.
int ShowReplay(const GameOptions& options) {
    Replay replay;
    std::string reason;
    if (!ReadReplayFile(options.replay, &replay, &reason)) {
        std::fprintf(stderr, "%s: cannot read the replay %s: %s\n", kProgram,
                     options.replay.c_str(), reason.c_str());
        return kUnreadableReplayStatus;
    }
    std::string folder;
    if (!MakeReplayFolder(replay, kScoreFileName, &folder, &reason)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, reason.c_str());
        return kNoFolderStatus;
    }
    Config() = replay.config;
    Config().dos_folder = folder;
    g_replay = &replay;
    SetRunObserver({nullptr, OnReplayMark});
    PlayInput(replay.inputs.data(), replay.inputs.size());
    // The recorded machine keeps its sound card and music setting, or it would play another
    // game; the player's wish for quiet mutes the viewer instead.
    ReplayViewer viewer;
    viewer.sound_on = !options.no_sound && !options.no_music;
    RunSdlProgram(KwadoxMain, ChosenWindow(options, LoadWindowSettings(WindowSettingsPath())),
                  nullptr, &viewer, ChosenComforts(options));
    PlayInput(nullptr, 0);
    RemoveReplayFolder(folder);
    if (g_marks_seen < replay.marks.size()) {
        std::printf("kwadox2: the replay was closed before its game's end\n");
        return 0;
    }
    return g_final_display_matches ? 0 : kMismatchStatus;
}

}  // namespace

int main(int argc, char** argv) {
    GameOptions options;
    std::string error;
    const CommandLineAction action = ParseGameOptions(argc, argv, &options, &error);
    if (action != CommandLineAction::kRun) {
        return FinishWithoutRunning(kProgram, action, GameHelp(DefaultDosFolder()), error);
    }
    if (options.print_completion) {
        std::fputs(GameCompletion(options.completion_shell).c_str(), stdout);
        return 0;
    }
    if (options.list_bindings) return ListBindings();
    if (!options.replay.empty()) return ShowReplay(options);
    if (!options.league.empty() && !CheckLeagueChoice(options.league, &error)) {
        return ReportUsageError(kProgram, "--league: " + error);
    }
    MachineConfig& config = Config();
    config.time_of_day_seconds = LocalSecondsOfDay(time(nullptr));
    int status = 0;
    if (!ChooseDosFolder(options, &config, &status)) return status;
    ApplyChoices(options, &config);
    ForwardHostLocale(&config);
    AddCardToEnvironment(&config);
    RecordGames(config, VersionLine(kProgram), "window");
    return RunInWindow(options, config.dos_folder);
}

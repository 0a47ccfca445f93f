// kwadox2: the game in a window. See --help and the manual page kwadox2(6).
#include <cstdio>
#include <string>

#include "frontend/main_program.h"
#include "lemmings/score_tables.h"
#include "platform/host/command_line.h"
#include "platform/host/host_locale.h"
#include "platform/host/sdl/game_folders.h"
#include "platform/host/sdl/game_options.h"
#include "platform/host/sdl/sdl_program.h"
#include "platform/host/sdl/window_settings.h"
#include "platform/host/xdg_folders.h"
#include "platform/pc/host_api/machine_config.h"

namespace {

constexpr char kProgram[] = "kwadox2";
constexpr int kNoFolderStatus = 1;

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
    if (options.full_screen >= 0) window.full_screen = options.full_screen == 1;
    return window;
}

bool SameWindow(const WindowSettings& a, const WindowSettings& b) {
    return a.width == b.width && a.height == b.height && a.full_screen == b.full_screen;
}

// Runs the game in its window and remembers the window for the next run.
int RunInWindow(const GameOptions& options) {
    const std::string path = WindowSettingsPath();
    const WindowSettings remembered = LoadWindowSettings(path);
    WindowSettings shown = remembered;
    const int status = RunSdlProgram(KwadoxMain, ChosenWindow(options, remembered), &shown);
    std::string error;
    if (!path.empty() && !SameWindow(shown, remembered) &&
        !SaveWindowSettings(path, shown, &error)) {
        std::fprintf(stderr, "%s: the window's settings were not saved: %s\n", kProgram,
                     error.c_str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    GameOptions options;
    std::string error;
    const CommandLineAction action = ParseGameOptions(argc, argv, &options, &error);
    if (action != CommandLineAction::kRun) {
        return FinishWithoutRunning(kProgram, action, GameHelp(DefaultDosFolder()), error);
    }
    MachineConfig& config = Config();
    int status = 0;
    if (!ChooseDosFolder(options, &config, &status)) return status;
    ApplyChoices(options, &config);
    ForwardHostLocale(&config);
    AddCardToEnvironment(&config);
    return RunInWindow(options);
}

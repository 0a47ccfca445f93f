// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/game_options.h"

#include <string>
#include <vector>

#include "hosts/sdl/screenshots.h"
#include "hosts/sdl/window_settings.h"

namespace {

// Turns the command line into a GameOptions, and writes the help text and the completion script.
// All three work from one table of option rules: ReadCommandLine gets the table and a callback to
// ApplyOption, which compares the parsed option with the rules and stores its value in the
// matching field. Values that must be numbers are checked on the way, and a bad one makes
// ApplyOption return false with the reason in `error`. Nothing is acted on here: the caller reads
// the fields afterwards.
constexpr OptionRule kFullScreenOption = {"fullscreen", 0, nullptr, "start in full screen"};
constexpr OptionRule kWindowOption = {"window", 0, nullptr, "start in a window"};
constexpr OptionRule kScaleOption = {"scale", 0, "N", "a window of N times 320 x 240 pixels"};
constexpr OptionRule kNoSoundOption = {"no-sound", 0, nullptr,
                                       "no sound card: no sound effects (the music still plays)"};
constexpr OptionRule kNoMusicOption = {"no-music", 0, nullptr, "start with the music off"};
constexpr OptionRule kNoMouseOption = {"no-mouse", 0, nullptr, "play without the mouse"};
constexpr OptionRule kReplayOption = {"replay", 0, "FILE", "show a recorded game again"};
constexpr OptionRule kVolumeOption = {"volume", 0, "PERCENT",
                                      "the window's sound volume, 0 to 100 (remembered)"};
constexpr OptionRule kShotScaleOption = {"shot-scale", 0, "N",
                                         "screenshots N times 320 x 200 pixels"};
constexpr OptionRule kBindOption = {"bind", 0, nullptr,
                                    "print the key and button bindings in force and exit"};
constexpr OptionRule kLeagueOption = {"league", 0, "URL",
                                      "send each game's replay to the league at URL"};
constexpr OptionRule kNoLeagueOption = {"no-league", 0, nullptr,
                                        "send no game to a league (and forget it)"};

// A new option needs its rule in this table and a branch in ApplyOption. A rule without a branch,
// such as kHelpOption or kVersionOption, would pass through ApplyOption with true and change no
// field.
constexpr OptionRule kGameOptions[] = {
    kFullScreenOption, kWindowOption,     kScaleOption,   kDirOption,
    kNoSoundOption,    kNoMusicOption,    kNoMouseOption, kVolumeOption,
    kShotScaleOption,  kReplayOption,     kLeagueOption,  kNoLeagueOption,
    kBindOption,       kCompletionOption, kHelpOption,    kVersionOption};

// Zero is refused here, which keeps it free to mean "not given" in GameOptions::scale. The rule's
// name goes into the message: --scale 20 gives "invalid scale '20': give a whole number from 1 to
// 16".
bool TakeNumber(const ParsedOption& option, int max, int* value, std::string* error) {
    if (ParseWholeNumber(option.value, 1, max, value)) return true;
    *error = "invalid " + std::string(option.rule->name) + " '" + option.value +
             "': give a whole number from 1 to " + std::to_string(max);
    return false;
}

// Handles one option a call and writes only the fields of that option, so the fields of options
// not given keep the defaults of GameOptions.
bool ApplyOption(const ParsedOption& option, GameOptions* options, std::string* error) {
    // Both options write the same field, which is how the later of the two wins; with neither it
    // stays -1.
    if (IsOption(option, kFullScreenOption)) options->full_screen = 1;
    if (IsOption(option, kWindowOption)) options->full_screen = 0;
    if (IsOption(option, kNoSoundOption)) options->no_sound = true;
    if (IsOption(option, kNoMusicOption)) options->no_music = true;
    if (IsOption(option, kNoMouseOption)) options->no_mouse = true;
    if (IsOption(option, kDirOption)) options->dir = option.value;
    if (IsOption(option, kReplayOption)) options->replay = option.value;
    // --league and --no-league set separate fields and neither clears the other, so with both
    // given the caller sees both.
    if (IsOption(option, kLeagueOption)) options->league = option.value;
    if (IsOption(option, kNoLeagueOption)) options->no_league = true;
    if (IsOption(option, kBindOption)) options->list_bindings = true;
    if (IsOption(option, kCompletionOption)) {
        options->print_completion = true;
        // The shell's name is checked by ParseCompletionShell, which also gets `error` to fill, so
        // its result is returned as it is.
        return ParseCompletionShell(option.value, &options->completion_shell, error);
    }
    // Volume does not go through TakeNumber because 0 is a valid volume, while TakeNumber starts
    // at 1. The default of -1 lies outside the range, so --volume 0 can be told from no --volume.
    if (IsOption(option, kVolumeOption) &&
        !ParseWholeNumber(option.value, 0, kFullVolume, &options->volume)) {
        *error = "invalid volume '" + option.value + "': give a whole number from 0 to " +
                 std::to_string(kFullVolume);
        return false;
    }
    if (IsOption(option, kScaleOption)) {
        return TakeNumber(option, kMaxWindowScale, &options->scale, error);
    }
    // Unlike `scale`, `screenshot_scale` starts at 1, a real scale, so a caller cannot tell
    // --shot-scale 1 from no option.
    if (IsOption(option, kShotScaleOption)) {
        return TakeNumber(option, kMaxScreenshotScale, &options->screenshot_scale, error);
    }
    return true;
}

}  // namespace

// Resets `options` before reading, so nothing from an earlier call is left in it. `operands` is
// local: what ReadCommandLine puts there is dropped on return.
CommandLineAction ParseGameOptions(int argc, const char* const* argv, GameOptions* options,
                                   std::string* error) {
    *options = {};
    std::vector<std::string> operands;
    return ReadCommandLine(
        argc, argv, kGameOptions,
        [options](const ParsedOption& option, std::string* why) {
            return ApplyOption(option, options, why);
        },
        0, &operands, error);
}

// Uses the parser's own table, so the script is made from the same options that the parser is
// given.
std::string GameCompletion(CompletionShell shell) {
    return CompletionScript("kwadox2", kGameOptions, nullptr, shell);
}

// The option list and the two scale limits follow the table and the constants. The rest is fixed
// text, to be changed by hand when a key, a folder name or the number of kept replays changes.
std::string GameHelp(const std::string& data_folder) {
    std::string help =
        "Usage: kwadox2 [OPTION]...\n"
        "KWADOX2, a falling-block puzzle game with lemmings in the well.\n\n"
        "Options:\n";
    help += OptionHelp(kGameOptions);
    help += "\nN is a whole number from 1 to " + std::to_string(kMaxWindowScale) +
            " (for screenshots, to " + std::to_string(kMaxScreenshotScale) + ").\n";
    help += "\nScores and menu settings: KWADOX2.HST in ";
    // Without a home folder the path is empty, and the general words keep the sentence whole.
    help += data_folder.empty() ? "the player's data folder" : data_folder;
    help +=
        "\n(--dir DIR uses DIR instead; --dir . the current folder).\n"
        "The window's size and full screen are remembered between runs.\n"
        "Every game is kept as a replay in the folder replays beside KWADOX2.HST (the last\n"
        "20, and those behind the best-five rows). --replay FILE shows one: Space pauses,\n"
        "1, 2, 4 and 8 set the speed, '.' steps one tick while paused, Esc ends. Its sound\n"
        "plays at speed 1 only; the key left of 1 switches it, and --no-sound or --no-music\n"
        "start it switched off.\n"
        "--league URL sends each game's replay to that league when the game ends (nothing is\n"
        "sent without it) and shows its answer; it is remembered until --no-league. A game\n"
        "that cannot be sent waits in the folder league-queue and is sent at the next start.\n"
        "In a game: arrows move and drop, Up or Enter rotates, Space drops, Backspace pauses,\n"
        "Esc quits, Tab shows the boss screen, the key left of 1 switches the sound.\n"
        "The window's own keys: F11 full screen, F12 a screenshot (a PNG in the pictures\n"
        "folder's kwadox2), F9 and F10 the volume. Keys and pad buttons are bound in\n"
        "bindings.conf beside window.conf in the config folder (--bind lists them).\n"
        "How to play, every key and the gamepad: the README, or 'man 6 kwadox2'.\n";
    return help;
}

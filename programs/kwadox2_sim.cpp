// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim [OPTION]... SCRIPT: the whole program on the scripted, virtual-clock PC, in
// the current directory unless --dir names another. Exits with the program's status; 124
// when the script ended first; 2 for a bad command line, script or output file.
//
// kwadox2-sim --verify FILE: replays a recorded game and proves its result (0 when it is the
// one the file claims, 1 when not, 2 for a file that is no replay).
// kwadox2-sim --replay-to-script FILE: the replay as a script, on standard output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/main_program.h"
#include "hosts/desktop/command_line.h"
#include "hosts/desktop/host_locale.h"
#include "hosts/desktop/xdg_folders.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "hosts/headless/sim_options.h"
#include "hosts/headless/wav_file.h"
#include "hosts/replay/replay.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "programs/replay_commands.h"
#include "programs/replay_keeping.h"

namespace {

constexpr char kProgram[] = "kwadox2-sim";

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return kUsageErrorStatus;
}

// Scripts are a few kilobytes; this bounds what a wrong argument (a device, a huge file) can
// make the tool read.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

// The whole script; false with the reason when it cannot be read or is too long.
bool ReadScriptFile(const char* path, std::string* text, std::string* reason) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *reason = std::strerror(errno);
        return false;
    }
    text->clear();
    char chunk[64 * 1024];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text->append(chunk, static_cast<size_t>(file.gcount()));
        if (text->size() > kMaxScriptBytes) {
            *reason = "longer than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
            return false;
        }
    }
    if (file.bad()) {
        *reason = "read error";
        return false;
    }
    return true;
}

// --verify or --replay-to-script with its replay file.
int RunReplayCommand(const SimOptions& options) {
    const bool verify = !options.verify_path.empty();
    const std::string& path = verify ? options.verify_path : options.export_path;
    Replay replay;
    std::string reason;
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(path, kMaxReplayBytes, &bytes, &reason)) {
        return Fail("cannot read the replay " + PrintableLine(path) + ": " + reason);
    }
    const int status = ReadReplayBytes(bytes, &replay, &reason);
    if (verify && status == kReplayMismatch) {
        std::printf("not verified:\n  %s\n", reason.c_str());
        return status;
    }
    if (status != kReplayVerified) {
        std::fprintf(stderr, "%s: cannot read the replay %s: %s\n", kProgram,
                     PrintableLine(path).c_str(), reason.c_str());
        return kReplayUnreadable;
    }
    if (verify) {
        const int verified = VerifyReplay(replay, VersionLine("kwadox2"), stdout);
        std::fflush(stdout);
        return verified;
    }
    WriteReplayScript(replay, stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the script");
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    const CommandLineAction action = ParseSimOptions(argc, argv, &options, &error);
    if (action != CommandLineAction::kRun) {
        return FinishWithoutRunning(kProgram, action, SimHelp(), error);
    }
    if (options.print_completion) {
        std::fputs(SimCompletion(options.completion_shell).c_str(), stdout);
        return 0;
    }
    if (!options.verify_path.empty() || !options.export_path.empty()) {
        return RunReplayCommand(options);
    }
    if (!options.dir.empty() && !IsFolder(options.dir, &error)) {
        return ReportUsageError(kProgram, "cannot use --dir " + error);
    }
    const char* script_path = options.script_path.c_str();
    const char* wav_path = options.wav_path.empty() ? nullptr : options.wav_path.c_str();
    std::string text;
    std::string reason;
    if (!ReadScriptFile(script_path, &text, &reason)) {
        return Fail(std::string("cannot read the script ") + script_path + ": " + reason);
    }
    Script script;
    if (!ParseScript(text, &script, &error)) {
        return Fail(std::string(script_path) + ": " + error + " (nothing was run)");
    }
    WavFile wav;
    if (wav_path && !wav.Open(wav_path, kAudioRate, &error)) {
        return Fail(std::string("cannot write ") + wav_path + ": " + error);
    }
    Config().dos_folder = options.dir;
    ApplyScriptSettings(script, &Config());
    // The report the program prints is for this terminal; a script's env lines come first.
    ForwardHostLocale(&Config());
    // The program reads its card's settings as on a PC the card is installed in; a BLASTER
    // of this host's describes other hardware and is never passed on.
    AddCardToEnvironment(&Config());
    if (options.record) RecordGames(Config(), VersionLine("kwadox2"), "script");
    ScriptOutcome outcome = RunScript(KwadoxMain, script, wav_path ? &wav : nullptr);
    if (wav_path && !wav.Close(&error)) {
        return Fail(std::string("cannot write ") + wav_path + ": " + error);
    }
    if (!outcome.error.empty()) {
        return Fail(outcome.error);
    }
    if (outcome.stopped) {
        std::fprintf(stderr,
                     "kwadox2-sim: the script ended with the program still running; stopped it\n");
    } else {
        int shots_missed = 0;
        for (const ScriptStep& step : script.steps) {
            shots_missed += step.kind == ScriptStepKind::kShot && step.at > outcome.end;
        }
        if (shots_missed > 0) {
            std::fprintf(
                stderr, "kwadox2-sim: the program ended at %llu ms; %d shot(s) not taken\n",
                static_cast<unsigned long long>(MachineTimeToMicroseconds(outcome.end) / 1000),
                shots_missed);
        }
    }
    return outcome.status;
}

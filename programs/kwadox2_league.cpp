// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-league [OPTION]...: the league server over the replay verifier of kwadox2-sim
// --verify. Each verification runs in a process of its own, this program started again with
// --verify-stdin: the virtual PC and the game keep their state in globals, one machine a
// process.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "frontend/main_program.h"
#include "hosts/desktop/command_line.h"
#include "hosts/league/league_options.h"
#include "hosts/league/league_server.h"
#include "hosts/league/replay_inspection.h"
#include "programs/replay_commands.h"

namespace {

constexpr char kProgram[] = "kwadox2-league";

// The replay's verdict as the league takes it: what InspectReplay says of its bytes, then
// what playing it proves.
Verdict Proved(const std::string& bytes, const LeagueSettings& settings) {
    Replay replay;
    Verdict verdict =
        InspectReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                      settings.version, settings.max_play_minutes * 60 * kPitClock, &replay);
    if (verdict.refusal != Refusal::kNone) return verdict;
    const ReplayProof proof = ProveReplay(replay);
    if (!proof.error.empty()) {
        verdict.refusal = Refusal::kFailed;
        verdict.reasons = {proof.error};
    } else if (!proof.verified) {
        verdict.refusal = proof.input_changed ? Refusal::kChangedInput : Refusal::kChangedResult;
        verdict.reasons = proof.reasons;
    } else if (!proof.has_result) {
        verdict.refusal = Refusal::kChangedResult;
        verdict.reasons = {"the replay ends before its game has a result"};
    } else {
        const ScoreEntry& entry = proof.result.entry;
        verdict.game = {static_cast<int>(proof.result.mode), PrintedName(entry, true), entry.score,
                        entry.killed, entry.lines};
    }
    return verdict;
}

// --verify-stdin: the replay from standard input, its verdict on standard output. Whatever
// the replayed program writes goes nowhere; the processor time is bounded besides the server's
// wall-time bound.
int VerifyStdin(const LeagueSettings& settings) {
    const rlim_t seconds = static_cast<rlim_t>(settings.verify_ms / 1000 + 2);
    const rlimit cpu = {seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() > kMaxReplayBytes) break;
    }
    const int verdict_out = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (verdict_out < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) return 1;
    const std::string text = EncodeVerdict(Proved(bytes, settings));
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t sent = write(verdict_out, text.data() + written, text.size() - written);
        if (sent <= 0) return 1;
        written += static_cast<size_t>(sent);
    }
    return 0;
}

std::string ThisProgram() {
    char path[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return {};
    return std::string(path, static_cast<size_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
    LeagueOptions options;
    std::string error;
    const CommandLineAction action = ParseLeagueOptions(argc, argv, &options, &error);
    if (action != CommandLineAction::kRun) {
        return FinishWithoutRunning(kProgram, action, LeagueHelp(), error);
    }
    if (options.print_completion) {
        std::fputs(LeagueCompletion(options.completion_shell).c_str(), stdout);
        return 0;
    }
    LeagueSettings& settings = options.settings;
    settings.version = VersionLine("kwadox2");
    if (options.verify_stdin) return VerifyStdin(settings);
    const std::string self = ThisProgram();
    if (self.empty()) {
        std::fprintf(stderr, "%s: cannot find its own program file\n", kProgram);
        return 1;
    }
    settings.verifier = {self,
                         "--verify-stdin",
                         "--max-play",
                         std::to_string(settings.max_play_minutes),
                         "--verify-time",
                         std::to_string(settings.verify_ms)};
    return RunLeagueServer(settings);
}

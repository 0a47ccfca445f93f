// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/replay_commands.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <vector>

#include "frontend/exit_report.h"
#include "frontend/main_program.h"
#include "frontend/replay_marks.h"
#include "hosts/headless/replay_run.h"
#include "hosts/shared/code_page.h"
#include "pc/dos.h"

namespace {

// Indexed directly by the mode of a decoded GameStart, so the order here must follow the mode
// numbers.
const char* const kModeNames[kGameModeCount] = {"Kill", "Alive", "Task"};

bool TerminalTakesUtf8() {
    // Until this call a C program is in the "C" locale, and nl_langinfo would not report the
    // user's encoding. Limiting it to LC_CTYPE leaves the decimal point that Seconds prints alone.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool IsControl(char c) {
    // Where char is signed, a byte such as 0xC3 would be negative and count as below 0x20; the
    // cast keeps the bytes of UTF-8 letters out of the control range.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A name as the terminal shows it: its code page's letters in the terminal's encoding, and
// no control byte (not even a line break).
std::string PrintedName(const ScoreEntry& entry) {
    // Asks for the locale at each call. The league server calls the two-argument form with true
    // instead, since its names do not go to a terminal.
    return PrintedName(entry, TerminalTakesUtf8());
}

bool IsPrintable(const std::string& text) {
    // PrintableLine replaces what it rejects, so unchanged text had nothing to reject. Empty text
    // and a genuine '?' both pass.
    return PrintableLine(text) == text;
}

std::string Seconds(MachineTime time) {
    char text[32];
    // Machine time counts timer clocks, about 1.193182 to the microsecond. One clock is shorter
    // than the last digit: 3 and 4 clocks both print as 0.000003 s.
    std::snprintf(text, sizeof text, "%.6f s", static_cast<double>(time) / kPitClock);
    return text;
}

// Where a stamp is: its yield point, and its time only when `other` has another one.
std::string StampText(const RunStamp& at, const RunStamp& other) {
    std::string text = "yield point " + std::to_string(at.yield);
    return at.time == other.time ? text : text + ", " + Seconds(at.time);
}

// The replay's game: the last mark, when it is a game's end.
bool ClaimedResult(const std::vector<ReplayMark>& marks, GameResult* result) {
    // The empty test must come first, as back() needs an element. ProveReplay passes the marks of
    // its own run, so the result is what the program produced and not what the file says.
    return !marks.empty() && marks.back().mark == kMarkGameEnd &&
           DecodeGameResult(marks.back().record.data(), marks.back().record.size(), result);
}

void PrintHeading(const Replay& replay, FILE* out) {
    std::string when = "an unknown time";
    // A recorded time of 0 stands for unknown. The same words remain when the time cannot be split
    // into a date or does not fit the buffer.
    if (replay.recorded != 0) {
        const time_t seconds = static_cast<time_t>(replay.recorded);
        tm parts;
        char text[32];
        if (gmtime_r(&seconds, &parts) &&
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts)) {
            when = text;
        }
    }
    std::fprintf(
        out, "replay of %s in the %s, recorded %s\n",
        replay.program.empty() ? "an unnamed program" : PrintableLine(replay.program).c_str(),
        replay.host.empty() ? "an unnamed host" : PrintableLine(replay.host).c_str(), when.c_str());
    for (const ReplayMark& mark : replay.marks) {
        GameStart start;
        // A start mark whose record does not decode gets no line; the replay run later judges the
        // records themselves.
        if (mark.mark == kMarkGameStart &&
            DecodeGameStart(mark.record.data(), mark.record.size(), &start)) {
            std::fprintf(out, "game    : %s, level %u, height %u\n", kModeNames[start.mode],
                         unsigned{start.level}, unsigned{start.height});
        }
    }
}

void PrintResult(const GameResult& result, FILE* out) {
    std::fprintf(out, "name    : %s\n", PrintedName(result.entry).c_str());
    // The braces convert without narrowing: a field widened beyond the printed type stops the
    // build instead of printing a cut value.
    std::fprintf(out, "score   : %ld\n", long{result.entry.score});
    std::fprintf(out, "killed  : %u\n", unsigned{result.entry.killed});
    std::fprintf(out, "lines   : %u\n", unsigned{result.entry.lines});
    std::fprintf(out, "check   : %08lX\n", static_cast<unsigned long>(ReportedCheck(result)));
}

void Differ(std::vector<std::string>* reasons, const std::string& what, long claimed, long got) {
    // Adds nothing for equal values, so callers can pass each field unconditionally. With 1200
    // claimed and 1180 played, "game 1 score" becomes "game 1 score: the file claims 1200, the
    // replay gives 1180".
    if (claimed != got) {
        reasons->push_back(what + ": the file claims " + std::to_string(claimed) +
                           ", the replay gives " + std::to_string(got));
    }
}

// Why two records of a game's end differ, field by field.
void CompareResults(const ReplayMark& claimed, const ReplayMark& got, size_t index,
                    std::vector<std::string>* reasons) {
    GameResult a, b;
    // Counts two marks to a game, its start and its end: indexes 0 and 1 are game 1, and index 3
    // gives 3 / 2 + 1 = 2.
    const std::string game = "game " + std::to_string(index / 2 + 1) + " ";
    // With either record undecodable there are no fields to compare, so one general reason stands
    // for all.
    if (!DecodeGameResult(claimed.record.data(), claimed.record.size(), &a) ||
        !DecodeGameResult(got.record.data(), got.record.size(), &b)) {
        reasons->push_back(game + "ended with another record than the file's");
        return;
    }
    // The list may already hold reasons from earlier checks; its length now shows later whether a
    // field added one.
    const size_t before = reasons->size();
    // Compares the stored names, not the printed ones: two names can differ here and still print
    // alike, because printing masks control bytes and drops trailing spaces.
    if (std::strcmp(a.entry.name, b.entry.name) != 0) {
        reasons->push_back(game + "name: the file claims \"" + PrintedName(a.entry) +
                           "\", the replay gives \"" + PrintedName(b.entry) + "\"");
    }
    Differ(reasons, game + "mode", a.mode, b.mode);
    Differ(reasons, game + "score", a.entry.score, b.entry.score);
    Differ(reasons, game + "check value", static_cast<long>(a.entry.check),
           static_cast<long>(b.entry.check));
    Differ(reasons, game + "killed", a.entry.killed, b.entry.killed);
    Differ(reasons, game + "lines", a.entry.lines, b.entry.lines);
    // The caller found the records unequal byte for byte, yet no field above differs. Without this
    // reason the difference would go unreported and the replay could pass as verified.
    if (reasons->size() == before)
        reasons->push_back(game + "ended with another record than the file's");
}

// Walks both lists in step and stops at the first difference, since what follows it is likely a
// consequence. Marks beyond the shorter list are not compared; Mismatches checks separately that
// the run reached the end.
void CompareMarks(const Replay& replay, const ReplayRun& run, std::vector<std::string>* reasons) {
    for (size_t i = 0; i < replay.marks.size() && i < run.marks.size(); ++i) {
        const ReplayMark& claimed = replay.marks[i];
        const ReplayMark& got = run.marks[i];
        // Kind and stamp are checked before the record, because records of marks that do not
        // correspond say nothing about each other.
        if (claimed.mark != got.mark || claimed.at.yield != got.at.yield ||
            claimed.at.time != got.at.time) {
            reasons->push_back("mark " + std::to_string(i + 1) + " of the program comes at " +
                               Seconds(got.at.time) + ", the file has it at " +
                               Seconds(claimed.at.time));
            return;
        }
        // Equality is decided on the raw record; decoding serves just to word the reason.
        if (claimed.record != got.record) {
            if (claimed.mark == kMarkGameEnd) {
                CompareResults(claimed, got, i, reasons);
            } else {
                reasons->push_back("game " + std::to_string(i / 2 + 1) +
                                   " started with other settings than the file's");
            }
            return;
        }
    }
}

// An empty list is what ProveReplay takes as proof, so each check that fails must add a reason.
// The order runs from the file itself through its input to the outcome, putting likely causes
// before their effects.
std::vector<std::string> Mismatches(const Replay& replay, const ReplayRun& run) {
    std::vector<std::string> reasons;
    // A file can decode and still be marked as not intact. It is played all the same, and this
    // reason alone keeps it from being verified.
    if (!replay.intact) {
        reasons.push_back("the file was changed after it was recorded: its CRC-32 does not match");
    }
    if (run.playback.out_of_step) {
        // The index and the found stamp are meaningful just when out_of_step is set. The first
        // such input is reported, as later ones tend to follow from it.
        const size_t index = run.playback.first_out_of_step;
        const RunStamp recorded = replay.inputs[index].at;
        const RunStamp found = run.playback.found;
        std::string where = "input " + std::to_string(index + 1) + " is recorded at " +
                            StampText(recorded, found) + "; the program took it at " +
                            StampText(found, recorded);
        // StampText leaves out equal times, so the shared time is added once: "recorded at yield
        // point 120; the program took it at yield point 121 (both at 0.500000 s)".
        if (recorded.time == found.time) where += " (both at " + Seconds(found.time) + ")";
        reasons.push_back(where);
    }
    CompareMarks(replay, run, &reasons);
    // Naming the expected end needs a replay with at least one mark. The picture is compared in
    // the other branch, because a run that stopped elsewhere shows another moment.
    if (!run.reached_end) {
        reasons.push_back("the program did not reach the replay's end (it ran to " +
                          Seconds(run.end) + ", the game ends at " +
                          Seconds(replay.marks.back().at.time) + ")");
    } else if (run.final_display != replay.final_display) {
        reasons.push_back("the final picture differs from the recorded one");
    }
    // Unused input is expected after a run that fell short, so it counts as a reason of its own
    // just when the end was reached.
    if (run.reached_end && run.playback.applied != replay.inputs.size()) {
        reasons.push_back("the game ended before all of its recorded input was used");
    }
    return reasons;
}

// --- Script export --------------------------------------------------------------------------

void WriteSettingsLines(const Replay& replay, FILE* out) {
    const MachineConfig& config = replay.config;
    // A fresh configuration gives the defaults that a script starts from; the memory size and card
    // settings are mentioned when they differ from it.
    const MachineConfig defaults;
    // The seed is the clock at start-up in seconds of the day: a game begun at 08:30:00 has 8 *
    // 3600 + 30 * 60 = 30600.
    std::fprintf(out, "seed %u\n", config.time_of_day_seconds);
    for (const auto& [name, value] : config.environment) {
        // A line break inside a value would start a new script line. Such a variable becomes a
        // comment, with its name masked for the same reason.
        if (!IsPrintable(name) || !IsPrintable(value)) {
            std::fprintf(out, "# env %s is left out: it holds bytes a script line cannot carry\n",
                         PrintableLine(name).c_str());
        } else {
            std::fprintf(out, "env %s=%s\n", name.c_str(), value.c_str());
        }
    }
    if (!config.has_mouse) std::fprintf(out, "no-mouse\n");
    if (!config.sound_card.present) std::fprintf(out, "no-soundcard\n");
    if (!config.has_vga) std::fprintf(out, "no-vga\n");
    if (config.heap_limit != defaults.heap_limit)
        std::fprintf(out, "memory %u\n", config.heap_limit);
    const SoundCardSettings& card = config.sound_card;
    // These differences are told in a comment and not as a setting, so the script's run may differ
    // from the recorded one. An absent card has been covered by no-soundcard.
    if (card.present &&
        (card.port != defaults.sound_card.port || card.irq != defaults.sound_card.irq ||
         card.dma != defaults.sound_card.dma)) {
        std::fprintf(out,
                     "# the card answered at %Xh, IRQ %u, DMA %u: scripts have the default card\n",
                     card.port, unsigned{card.irq}, unsigned{card.dma});
    }
    if (replay.score_file_present) {
        std::fprintf(out,
                     "# the run started with a score file of %zu bytes; the script's run uses "
                     "the one in its directory\n",
                     replay.score_file.size());
    }
}

std::string KeyWord(const InputEvent& event) {
    char text[16];
    // An extended key carries its prefix in the same word: scan code 0x48 becomes 0xE048 when
    // extended and 0x48 otherwise.
    std::snprintf(text, sizeof text, event.extended ? "0xE0%02X" : "0x%02X",
                  unsigned{event.scan_code});
    return text;
}

void WriteInputLine(const InputEvent& event, FILE* out) {
    switch (event.kind) {
        case InputKind::kKey:
            // The character goes with the press; a release names just the key.
            if (event.pressed) {
                std::fprintf(out, "down %s 0x%02X\n", KeyWord(event).c_str(),
                             unsigned{event.character});
            } else {
                std::fprintf(out, "up %s\n", KeyWord(event).c_str());
            }
            break;
        case InputKind::kReleaseAllKeys:
            std::fprintf(out, "release-all\n");
            break;
        case InputKind::kPointerMotion: {
            // Recorded positions may lie outside the 320 by 200 picture and are moved to its
            // nearest edge: x = -5 becomes 0 and x = 400 becomes 319.
            const int x = event.x < 0 ? 0 : event.x > 319 ? 319 : event.x;
            const int y = event.y < 0 ? 0 : event.y > 199 ? 199 : event.y;
            std::fprintf(out, "move %d %d\n", x, y);
            break;
        }
        case InputKind::kPointerButton:
            std::fprintf(out, "button %s %s\n", event.button == 1 ? "right" : "left",
                         event.pressed ? "down" : "up");
            break;
        case InputKind::kQuit:
            std::fprintf(out, "quit\n");
            break;
    }
}

// Turns absolute stamps into the relative waits of a script, with `now` carrying the time reached
// so far. Inputs at 1000, 1000 and 2500 clocks give "wait 1000 c", no wait, then "wait 1500 c".
void WriteWait(MachineTime time, MachineTime* now, FILE* out) {
    // Also keeps the subtraction below from going under zero.
    if (time <= *now) return;
    std::fprintf(out, "wait %llu c\n", static_cast<unsigned long long>(time - *now));
    *now = time;
}

}  // namespace

// Separates a damaged recording from a foreign file: kwadox2-sim --verify reports the first as not
// verified and the second as unreadable. On failure `reason` is made printable, as it may end up
// on a terminal.
int ReadReplayBytes(const std::vector<uint8_t>& bytes, Replay* replay, std::string* reason) {
    ReplayProblem problem = ReplayProblem::kNotReplay;
    if (DecodeReplay(bytes.data(), bytes.size(), replay, reason, &problem)) return kReplayVerified;
    *reason = PrintableLine(*reason);
    // A byte changed in a recorded file: a replay that proves nothing, not a foreign file.
    if (ReplayHasOneChangedByte(bytes.data(), bytes.size())) {
        *reason =
            "the file was changed after it was recorded: its CRC-32 does not match, and " + *reason;
        return kReplayMismatch;
    }
    return kReplayUnreadable;
}

ReplayProof ProveReplay(const Replay& replay) {
    ReplayProof proof;
    // The program starts as a fresh load has it, whatever ran in this process before.
    ResetProgramImage();
    // Runs the game in this process on the machine's global state, which is why the league server
    // starts a process for each replay.
    const ReplayRun run = RunReplay({KwadoxMain, kScoreFileName}, replay);
    // A run that failed has nothing to compare. Callers must look at `error` before the other
    // fields.
    if (!run.error.empty()) {
        proof.error = run.error;
        return proof;
    }
    proof.has_result = ClaimedResult(run.marks, &proof.result);
    proof.reasons = Mismatches(replay, run);
    // Says that the run matched the file, not that the game had a result; has_result tells that
    // apart, and the league refuses a replay without one.
    proof.verified = proof.reasons.empty();
    // Lets the league name changed input as the cause instead of a changed result.
    proof.input_changed = run.playback.out_of_step;
    return proof;
}

int VerifyReplay(const Replay& replay, const std::string& version, FILE* out) {
    // Printed before the run, so the heading shows what the file says of itself, while the result
    // further down comes from playing it.
    PrintHeading(replay, out);
    ReplayProof proof = ProveReplay(replay);
    if (!proof.error.empty()) {
        std::fprintf(out, "not verified: %s\n", PrintableLine(proof.error).c_str());
        return kReplayMismatch;
    }
    if (proof.has_result) PrintResult(proof.result, out);
    std::vector<std::string>& reasons = proof.reasons;
    // Added after the proof, so proof.verified does not know of it; the verdict below must go by
    // the list of reasons. A replay from another version is thus not verified even when all else
    // matches.
    if (replay.program != version) {
        reasons.push_back("recorded by " + PrintableLine(replay.program) + ", proved with " +
                          version + ": another version may play the same input otherwise");
    }
    if (reasons.empty()) {
        std::fprintf(out, "verified: the replay gives the result the file claims\n");
        return kReplayVerified;
    }
    std::fprintf(out, "not verified:\n");
    for (const std::string& reason : reasons) {
        std::fprintf(out, "  %s\n", PrintableLine(reason).c_str());
    }
    return kReplayMismatch;
}

std::string PrintedName(const ScoreEntry& entry, bool utf8) {
    char field[kReportNameFieldSize];
    // strlen below relies on this call leaving a terminated string in the field.
    FormatReportName(entry.name, field);
    std::string name = TerminalText(field, std::strlen(field), utf8);
    for (char& c : name) {
        // Done after the conversion so that its output is covered too. Bytes from 0x80 up stay, as
        // UTF-8 letters are made of them.
        if (IsControl(c)) c = '?';
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string PrintableLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) c = '?';
    }
    return line;
}

void WriteReplayScript(const Replay& replay, FILE* out) {
    // The names come from the replay file; unmasked, a line break in one would end the comment and
    // turn the rest into script commands.
    std::fprintf(out, "# kwadox2-sim script from a replay recorded by %s in the %s.\n",
                 PrintableLine(replay.program).c_str(), PrintableLine(replay.host).c_str());
    WriteSettingsLines(replay, out);
    std::fprintf(out,
                 "# A script feeds input while the program waits: input it took while it\n"
                 "# computed comes at the next wait instead.\n");
    // Time starts at the machine's power-on and is carried through the whole loop, so each wait
    // counts from the previous input.
    MachineTime now = 0;
    for (const StampedInput& input : replay.inputs) {
        WriteWait(input.at.time, &now, out);
        WriteInputLine(input.event, out);
    }
    // Lets the program run on from the last input to the last mark, so that the shot shows the
    // picture there. Needs a replay with at least one mark.
    WriteWait(replay.marks.back().at.time, &now, out);
    std::fprintf(out, "shot replay-end.png\n");
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/hardening/outside_inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "assets/font.h"
#include "assets/samples.h"
#include "frontend/exit_report.h"
#include "frontend/main_menu.h"
#include "frontend/main_program.h"
#include "frontend/menu_screens.h"
#include "frontend/title_sequence.h"
#include "game/keyboard_handler.h"
#include "game/playfield.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "hosts/shared/code_page.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "lemmings/score_tables.h"
#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/host_api/machine_config.h"
#include "programs/replay_commands.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

namespace {

// In milliseconds of machine time, not of the clock on the wall: RunOnMachine converts it to the
// moment at which a run is stopped.
constexpr uint32_t kRunLimitMs = 60 * 1000;
constexpr char kStdoutFileName[] = "stdout.txt";

// --- Shared -----------------------------------------------------------------------------

std::string g_problem;

// Records the first thing that did not hold.
void Expect(bool holds, const std::string& what) {
    // Later failures are dropped, so the message that comes back is the earliest one. A failed
    // check does not stop the feed; code that must not go on after one has to test g_problem
    // itself.
    if (!holds && g_problem.empty()) g_problem = what;
}

// Empty until the first feed has made the directory, then the same for the rest of the process.
// Files left by one feed are therefore still there in the next.
std::string g_work_directory;
// A descriptor that is open only between EnterWorkDirectory and LeaveWorkDirectory; -1 means there
// is nothing to go back to.
int g_caller_directory = -1;

// Runs from atexit, so it uses the overload that reports through an error code: an exception there
// would end the process.
void RemoveWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(g_work_directory, ignored);
}

// Every feed works in a directory of its own, made at the first feed and removed when the
// process ends; the caller's current directory (where a fuzzer keeps its corpus) is given
// back after each feed.
void EnterWorkDirectory() {
    // A descriptor rather than a path, so that the way back works even if the directory is renamed
    // meanwhile.
    g_caller_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_work_directory.empty()) {
        std::string pattern = std::filesystem::temp_directory_path() / "kx-hardening-XXXXXX";
        // mkdtemp writes the final name over the X's in place, which is why it gets a mutable
        // string and why the pattern is the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("kx-hardening: cannot make a work directory");
            std::abort();
        }
        g_work_directory = pattern;
        std::atexit(RemoveWorkDirectory);
    }
    // Going on after a failure would create, overwrite and remove the relative file names used
    // below in the caller's own directory.
    if (chdir(g_work_directory.c_str()) != 0) {
        std::perror("kx-hardening: cannot enter the work directory");
        std::abort();
    }
}

void LeaveWorkDirectory() {
    if (g_caller_directory < 0) return;
    if (fchdir(g_caller_directory) != 0) std::perror("kx-hardening: cannot go back");
    close(g_caller_directory);
    g_caller_directory = -1;
}

// Starts a feed: a fresh machine configuration and no problem yet.
void BeginFeed() {
    // Every BeginFeed needs its EndFeed: a second EnterWorkDirectory without one would overwrite
    // the open descriptor and forget the caller's directory.
    EnterWorkDirectory();
    g_problem.clear();
    Config() = MachineConfig{};
}

// Resets the configuration as well, so that variables and card settings of this feed do not
// outlive it. An empty result means that every check made has held.
std::string EndFeed() {
    Config() = MachineConfig{};
    LeaveWorkDirectory();
    return g_problem;
}

// The program is a plain function without arguments, so a feed hands its case over in a global
// (g_score_case, g_blaster_case, g_report_case) that must be filled in before this call.
int RunOnMachine(int (*program)()) {
    HeadlessRun run;
    run.stop_at = MillisecondsToMachineTime(kRunLimitMs);
    return RunHeadless(program, run).status;
}

// Runs `run` with standard output going to a file and returns what was written; false when
// there is no standard output to take over (a fuzzer may have closed it).
bool CaptureStdout(const std::function<void()>& run, std::string* output) {
    const int saved = dup(STDOUT_FILENO);
    // Both returns of false come before run() is called, so a caller that needs the run anyway can
    // make it itself without running it twice.
    if (saved < 0) return false;
    // Truncated at each use, since the work directory still holds the output of the feed before.
    const int file = open(kStdoutFileName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) {
        close(saved);
        return false;
    }
    dup2(file, STDOUT_FILENO);
    // Descriptor 1 now refers to the same open file, so this copy is no longer needed.
    close(file);
    run();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // Opened by its relative name, so `run` must leave the current directory as it found it.
    // Binary mode keeps the exact bytes for the comparisons.
    std::ifstream in(kStdoutFileName, std::ios::binary);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Lowest byte first, on a host of either byte order: 01 02 03 04 reads as 0x04030201. Each byte is
// widened before its shift, because a plain uint8_t becomes a signed int and a shift by 24 could
// reach the sign bit.
uint32_t GetU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// The inverse of GetU32, again lowest byte first.
void PutU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// The bytes from `offset` on, at most `count` of them, padded with zeros to `count`.
std::vector<uint8_t> Slice(const uint8_t* data, size_t size, size_t offset, size_t count) {
    std::vector<uint8_t> bytes(count, 0);
    // The test of `offset` comes first because size - offset would wrap around for an offset past
    // the end. With size 5, offset 3 and count 4, two bytes are copied and two stay zero.
    if (offset < size) std::memcpy(bytes.data(), data + offset, std::min(count, size - offset));
    return bytes;
}

// --- The high-score file ------------------------------------------------------------------

constexpr uint8_t kFormMask = 0x03;
// The low two bits of the first input byte choose the form: 2 gives no file, 3 a sealed one, 0 and
// 1 the input bytes as they are. Bits 2 and 3 matter for a sealed file only, and the high four
// bits are the highlight. So 0x3F means sealed, settings in range, names ended, highlight 3.
constexpr uint8_t kFormNoFile = 2;
constexpr uint8_t kFormSealed = 3;
constexpr uint8_t kSettingsInRange = 0x04;
constexpr uint8_t kNamesEnded = 0x08;

// Filled in by FeedScoreFile and read by ScoreFileProgram inside the machine. `highlight` runs
// from 0 to 15 and is passed on unreduced, so it can lie past the last row of a table.
struct ScoreFileCase {
    bool exists;
    std::vector<uint8_t> file;
    uint8_t highlight;
};

ScoreFileCase g_score_case;

// Tables follow one another by mode, and entries within a table by row. The arguments are not
// checked; callers keep them below kGameModeCount and kTableRows.
uint16_t RowOffset(uint8_t mode, uint8_t row) {
    return uint16_t(kFileTablesOffset + kScoreTableSize * mode + kScoreEntrySize * row);
}

// The offsets of the player name and of the 15 rows' names.
std::vector<uint16_t> NameOffsets() {
    std::vector<uint16_t> offsets = {kFileNameOffset};
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        for (uint8_t row = 0; row < kTableRows; ++row) offsets.push_back(RowOffset(mode, row));
    }
    return offsets;
}

// Turns arbitrary input into a file whose check values and checksum are right, so that the input
// gets past them to the checks behind. Without the two form bits, a mode out of range or a name
// without an end stays in, and such a file must be refused in spite of its right checksum.
std::vector<uint8_t> SealedFile(const uint8_t* data, size_t size, uint8_t form) {
    std::vector<uint8_t> bytes = Slice(data, size, 1, kScoreFileSize);
    if (form & kSettingsInRange) {
        // The mode's limit is a count, while level and height have an inclusive highest value;
        // hence the + 1 in the next two lines only.
        bytes[kFileModeOffset] %= kGameModeCount;
        bytes[kFileLevelOffset] %= kHighestLevel + 1;
        bytes[kFileHeightOffset] %= kHighestStartHeight + 1;
    }
    if (form & kNamesEnded) {
        // Only the field's last byte is forced to zero; an earlier zero in the input still ends
        // the name sooner.
        for (uint16_t offset : NameOffsets()) bytes[offset + kNameSize - 1] = 0;
    }
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        for (uint8_t row = 0; row < kTableRows; ++row) {
            uint8_t* entry = bytes.data() + RowOffset(mode, row);
            const int32_t score = int32_t(GetU32(entry + kEntryScoreOffset));
            PutU32(entry + kEntryCheckOffset, ScoreCheckValue(score));
        }
    }
    // Must stay the last change: the checksum is taken from the bytes as altered above, check
    // values included.
    PutU32(bytes.data() + kFileChecksumOffset, FileChecksum(bytes.data()));
    return bytes;
}

// Whether the game must take the file as it is: all of its 827 bytes, every name ended
// within its field, the settings in range, every row's check value and the checksum right.
bool FileShouldLoad(const ScoreFileCase& c) {
    const std::vector<uint8_t>& f = c.file;
    // The size test has to come first, because everything after it reads at fixed offsets without
    // looking at the size again.
    if (!c.exists || f.size() != kScoreFileSize) return false;
    for (uint16_t offset : NameOffsets()) {
        if (std::memchr(f.data() + offset, 0, kNameSize) == nullptr) return false;
    }
    if (f[kFileModeOffset] >= kGameModeCount || f[kFileLevelOffset] > kHighestLevel ||
        f[kFileHeightOffset] > kHighestStartHeight) {
        return false;
    }
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        for (uint8_t row = 0; row < kTableRows; ++row) {
            const uint8_t* entry = f.data() + RowOffset(mode, row);
            const int32_t score = int32_t(GetU32(entry + kEntryScoreOffset));
            if (ScoreCheckValue(score) != GetU32(entry + kEntryCheckOffset)) return false;
        }
    }
    return FileChecksum(f.data()) == GetU32(f.data() + kFileChecksumOffset);
}

// The file's bytes with every name's bytes after its end cleared: those are not kept.
std::vector<uint8_t> Significant(std::vector<uint8_t> bytes) {
    // Works on its own copy. A field holding "AB", a zero and then "xy" keeps "AB" and has the
    // rest cleared; in a field without a zero `kept` is the whole size and nothing is cleared.
    for (uint16_t offset : NameOffsets()) {
        uint8_t* name = bytes.data() + offset;
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(name, 0, kNameSize));
        const size_t kept = end == nullptr ? kNameSize : size_t(end - name);
        std::fill(name + kept, name + kNameSize, uint8_t{0});
    }
    return bytes;
}

// Images are compared through their file bytes, so padding inside the structs cannot make two
// equal ones differ.
std::vector<uint8_t> Encoded(const ScoreFile& image) {
    std::vector<uint8_t> bytes(kScoreFileSize);
    EncodeScoreFile(image, bytes.data());
    return bytes;
}

// Looks at the field's kNameSize bytes and no further, so it can be asked about a name that has no
// end.
bool NameEnded(const char* name) {
    return std::memchr(name, 0, kNameSize) != nullptr;
}

// Holds for whatever was loaded, the file's contents or the defaults, and so does not depend on
// the input. `when` only completes the messages.
void CheckImageSound(const ScoreFile& image, const char* when) {
    const std::string at = std::string(" ") + when;
    Expect(image.mode < kGameModeCount, "mode out of range" + at);
    Expect(image.level <= kHighestLevel, "level out of range" + at);
    Expect(image.height <= kHighestStartHeight, "height out of range" + at);
    Expect(NameEnded(image.playerName), "the player name has no end" + at);
    for (const ScoreTable& table : image.tables) {
        for (const ScoreEntry& row : table.rows) {
            Expect(NameEnded(row.name), "a row's name has no end" + at);
            Expect(ScoreCheckValue(row.score) == row.check, "a row's check value is wrong" + at);
        }
    }
}

// Loading has just two permitted results, the file as it is or the defaults; a mixture of both
// fails here. It must run before EditName changes the image.
void CheckLoadedImage() {
    CheckImageSound(ScoreImage, "after loading");
    if (FileShouldLoad(g_score_case)) {
        Expect(Significant(Encoded(ScoreImage)) == Significant(g_score_case.file),
               "a valid file was not loaded as it is");
    } else {
        ScoreFile defaults;
        SetDefaultScoreFile(defaults);
        Expect(Encoded(ScoreImage) == Encoded(defaults),
               "a missing, short or damaged file did not give the defaults");
    }
}

// The player types more than the name can hold, then deletes more than it has.
void EditName() {
    // With i <= kNameSize the loop makes kNameSize + 1 calls, 41 for a field of 40 bytes, so
    // characters keep arriving after the field is full.
    for (uint8_t i = 0; i <= kNameSize; ++i) AddNameCharacter('i');
    Expect(NameEnded(ScoreImage.playerName), "typing ran the name past its field");
    Expect(std::strlen(ScoreImage.playerName) <= kNameMaxLength, "typing made the name too long");
    // As many calls again, so that the last ones meet a name that is already empty.
    for (uint8_t i = 0; i <= kNameSize; ++i) DeleteNameCharacter();
    Expect(ScoreImage.playerName[0] == '\0', "deleting left characters in the name");
}

void CheckNameFields(const ScoreFile& image) {
    for (const ScoreTable& table : image.tables) {
        // A heap block of exactly the field's size, so that an AddressSanitizer build stops at the
        // first byte written past it.
        auto field = std::make_unique<char[]>(kReportNameFieldSize);
        FormatReportName(table.rows[0].name, field.get());
        Expect(std::memchr(field.get(), 0, kReportNameFieldSize) != nullptr,
               "the report's name field has no end");
    }
}

// One pass through the life of the file: load, check, draw, edit, save, load again. The font is
// loaded before anything is drawn, and the saved file stays on disk for FeedScoreFile to measure
// after the run.
int ScoreFileProgram() {
    LoadFont(BuiltInFont, &GlobalFont);
    LoadScoreFile(ScoreImage);
    CheckLoadedImage();
    DrawMenuPanel(ScoreImage, ScoreImage.playerName);
    for (GameMode mode = 0; mode < kGameModeCount; ++mode) {
        DrawHighScores(ScoreImage, mode, g_score_case.highlight);
    }
    CheckNameFields(ScoreImage);
    EditName();
    SaveScoreFile(ScoreImage);
    // A separate image, so that the comparison sets what was read back from disk against what is
    // still in memory.
    ScoreFile reloaded;
    LoadScoreFile(reloaded);
    Expect(Encoded(reloaded) == Encoded(ScoreImage), "the saved file loads differently");
    FreeFont(&GlobalFont);
    return 0;
}

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so a test of the size also catches a missing
// file.
std::vector<uint8_t> ReadFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- BLASTER ------------------------------------------------------------------------------

constexpr uint8_t kBlasterExists = 0x01;
// Only a request: CheckBlaster drops it when CardFits says that no card can sit at the settings.
constexpr uint8_t kCardAtValue = 0x02;
// With steps of 0x10, 0x200 to 0x2F0 makes 16 possible ports.
constexpr uint16_t kLowestCardPort = 0x200;
constexpr uint16_t kHighestCardPort = 0x2F0;

struct BlasterCase {
    bool exists;
    SoundSettings expected;  // what ReadBlasterSettings leaves in SoundConfig
    bool card_at_value;
};

BlasterCase g_blaster_case;
SoundSettings g_settings_read;

// The settings a first run reads from the value: a value the caller gives no settings for
// must read the same in the run that checks it.
int ReadSettingsProgram() {
    // The same start as in BlasterProgram. If the two differed, a field that the value leaves
    // untouched would read differently in the two runs.
    SoundConfig = {0, 0, 0, kCardTypeBeforeBlaster};
    ReadBlasterSettings();
    g_settings_read = SoundConfig;
    return 0;
}

bool SettingsUsable(const SoundSettings& s) {
    return s.irq >= 2 && s.irq <= 15 && s.dma <= 7 && s.dma != 4;
}

// A card can be fitted at the settings: a port of the card's range, a line and a channel.
bool CardFits(const SoundSettings& s) {
    return s.port >= kLowestCardPort && s.port <= kHighestCardPort && s.port % 0x10 == 0 &&
           s.irq <= 15 && s.dma <= 7;
}

bool SameSettings(const SoundSettings& a, const SoundSettings& b) {
    return a.port == b.port && a.irq == b.irq && a.dma == b.dma && a.cardType == b.cardType;
}

int BlasterProgram() {
    const BlasterCase& c = g_blaster_case;
    SoundConfig = {0, 0, 0, kCardTypeBeforeBlaster};
    const bool found = ReadBlasterSettings();
    // The result tells whether the variable exists, whatever its value; a value that makes no
    // sense still counts as found.
    Expect(found == c.exists, "ReadBlasterSettings did not tell whether BLASTER exists");
    Expect(SameSettings(SoundConfig, c.expected), "the settings read differ from the value");
    SoundCardPresent = ResetDsp() ? 1 : 0;
    // Unusable settings must give no card, even when one is fitted there. Usable settings must
    // find the card that was put at them. In the remaining case the card is where the default
    // configuration has it, so either answer is accepted.
    if (!SettingsUsable(SoundConfig)) {
        Expect(!SoundCardPresent, "a card was taken at a line or channel that cannot be served");
    } else if (c.card_at_value) {
        Expect(SoundCardPresent, "the card at the value's settings was not found");
    }
    SoundEffectsOn = 1;
    // The order matters: the buffer exists before the handler is installed, and the handler is
    // gone before the buffer is freed. FreeTransferBuffer is called outside the condition, so it
    // also runs when nothing was allocated.
    if (SoundCardPresent && AllocateTransferBuffer()) {
        InstallSoundIrq(nullptr);
        PlaySampleAndWait(SampleClick);
        RemoveSoundIrq();
    }
    FreeTransferBuffer();
    // The flag is a global that would otherwise carry over into the next feed.
    SoundCardPresent = 0;
    return 0;
}

// --- kwadox2-sim scripts ------------------------------------------------------------------

constexpr MachineTime kLongestRun = MillisecondsToMachineTime(20 * 1000);
// Scripts with more steps, or longer than kLongestRun, are still parsed and checked but not run,
// which keeps a single feed short.
constexpr size_t kMostSteps = 4000;

void CheckParseError(const std::string& text, const std::string& error) {
    // One more than the newlines, so that an error on a last line without a newline has a valid
    // number. "a\nb" has two lines.
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    unsigned long line = 0;
    int used = 0;
    const bool numbered = std::sscanf(error.c_str(), "line %lu: %n", &line, &used) == 1 && used > 0;
    Expect(numbered && line >= 1 && line <= lines && error.size() > size_t(used),
           "a script error does not name its line: " + error);
}

// States what the parser promises about a script it accepts. FeedScript runs the script only if
// all of this held.
void CheckParsedScript(const Script& script) {
    for (const auto& [name, value] : script.environment) {
        Expect(!name.empty() && name.find_first_of("= \t") == std::string::npos,
               "an environment variable's name is malformed: " + name);
    }
    Expect(!script.has_seed || script.seed < 86400, "the seed is past the day");
    for (const ScriptStep& step : script.steps) {
        Expect(step.at <= script.end, "a step falls after the script's end");
        switch (step.kind) {
            case ScriptStepKind::kKey:
                // Bit 7 marks the release of a key, so a make code has to stay below 0x80.
                Expect(step.scan_code < 0x80, "a key's make code has its break bit");
                break;
            case ScriptStepKind::kPointerMotion:
                Expect(step.x >= 0 && step.x < 320 && step.y >= 0 && step.y < 200,
                       "the pointer moves off the screen");
                break;
            case ScriptStepKind::kPointerButton:
                Expect(step.button == 0 || step.button == 1, "a button that does not exist");
                break;
            case ScriptStepKind::kShot:
                Expect(!step.path.empty(), "a shot without a file name");
                break;
            // These two kinds carry no value to check. They are listed instead of covered by a
            // default, so that compilers that warn about unhandled enumerators point out a new
            // kind.
            case ScriptStepKind::kReleaseAll:
            case ScriptStepKind::kQuit:
                break;
        }
    }
}

// Reads the keyboard and follows the mouse until the script ends.
int ScriptProgram() {
    // Has no way out of its loop; the run ends from outside, when the script is over or the
    // machine restarts.
    MouseInit();
    if (MousePresent) MouseWatchButtons(0x0A);
    for (;;) {
        while (KeyWaiting()) ReadKey();
        if (MousePresent) {
            MouseX();
            MouseY();
        }
        WaitForInterrupt();
    }
}

void RunParsedScript(Script script) {
    // Shots go first, so no file name taken from the input is used and they do not count towards
    // kMostSteps. The script is passed by value, so the caller's copy keeps them.
    script.steps.erase(
        std::remove_if(script.steps.begin(), script.steps.end(),
                       [](const ScriptStep& step) { return step.kind == ScriptStepKind::kShot; }),
        script.steps.end());
    if (script.end > kLongestRun || script.steps.size() > kMostSteps) return;
    // Has to precede RunScript, which runs on the configuration set here.
    ApplyScriptSettings(script, &Config());
    const ScriptOutcome outcome = RunScript(ScriptProgram, script, nullptr);
    Expect(outcome.error.empty(), "the run failed: " + outcome.error);
    // The program runs until the script ends, or until Ctrl+Alt+Del restarts the machine.
    Expect(outcome.stopped ? outcome.status == kStoppedStatus : outcome.end <= script.end,
           "the run did not end with the script");
}

// --- The whole program under a script -----------------------------------------------------

constexpr char kFarewell[] = "Thank you for playing KWADOX2... :-)\n\n";
// Compared as a whole with the captured output, so the unusual order of \n and \r is part of what
// is checked.
constexpr char kNoVgaMessage[] = "You need at least normal VGA card to run this game ...\n\r";
constexpr char kLastReportLine[] = "kwadox2-players@example.org";

// The script's input up to `end`, without its shots.
Script InputUpTo(Script script, MachineTime end) {
    // A step exactly at `end` is kept. With a limit of 20 s, a 30 s script loses its step at 25 s
    // and then ends at 20 s, so no step falls after the end.
    script.steps.erase(std::remove_if(script.steps.begin(), script.steps.end(),
                                      [end](const ScriptStep& step) {
                                          return step.kind == ScriptStepKind::kShot ||
                                                 step.at > end;
                                      }),
                       script.steps.end());
    script.end = std::min(script.end, end);
    return script;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    // The length is tested first, because the subtraction would wrap around for a text shorter
    // than `end`.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Must be called before EndFeed, since it looks at the feed's configuration and at the file in the
// work directory. Without captured output the checks on the text are skipped and the others still
// apply.
void CheckGameEnd(const ScriptOutcome& outcome, bool captured, const std::string& out) {
    Expect(outcome.error.empty(), "the run failed: " + outcome.error);
    switch (outcome.status) {
        case 0:
            // rfind with position 0 can match only at the very start, so this asks for a prefix
            // without searching the whole output.
            Expect(!captured || (out.rfind(kFarewell, 0) == 0 && EndsWith(out, kLastReportLine)),
                   "the program quit without its report");
            // FeedGame removes the file before the run, so one found here was written by this run.
            Expect(ReadFile(kScoreFileName).size() == kScoreFileSize,
                   "the program quit without saving its file");
            break;
        case 1:
            Expect(!Config().has_vga, "the program found no VGA card on a machine with one");
            Expect(!captured || out == kNoVgaMessage, "the program ended without its message");
            break;
        case kResetExitStatus:
            break;
        case kStoppedStatus:
            // The status alone does not show who ended the run; the `stopped` flag does.
            Expect(outcome.stopped, "status 124 from the program itself");
            break;
        default:
            Expect(false, "the program ended with status " + std::to_string(outcome.status));
            break;
    }
}

// --- The exit report ----------------------------------------------------------------------

constexpr uint8_t kUtf8Field = 0x01;
// The first input byte holds the UTF-8 choice for CheckNameField in bit 0 and the locale variable
// in bits 1 and 2, where 0 means none. 0x05 therefore means UTF-8 and variable 2, LC_CTYPE.
constexpr uint8_t kLocaleShift = 1;
constexpr uint8_t kLocaleMask = 0x03;
// Four bytes of score follow the flags, then one name per table, and what is left is the locale's
// value: with three names of 40 bytes it begins at 125.
constexpr size_t kReportScoreOffset = 1;
constexpr size_t kReportNamesOffset = 5;
constexpr size_t kReportLocaleOffset = kReportNamesOffset + kGameModeCount * kNameSize;
const char* const kLocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
const char* const kReportLabels[kGameModeCount] = {"Kill  : ", "Alive : ", "Tasks : "};

// `file` and `utf8_expected` are set before the run, `utf8_seen` inside it, and `output` once
// standard output has been given back. CheckReport needs all four.
struct ReportCase {
    ScoreFile file;
    bool utf8_expected;
    bool utf8_seen;
    std::string output;
};

ReportCase g_report_case;

// Whether a locale names the UTF-8 code set: the part after the first '.', up to '@',
// without hyphens, in any case.
bool ReferenceUtf8(const char* locale) {
    // A second reading of the rule, against which EnvironmentTakesUtf8 is checked.
    // "en_US.UTF-8@euro" gives "utf8" and is accepted; "C" has no dot and is not.
    const char* dot = std::strchr(locale, '.');
    if (dot == nullptr) return false;
    std::string codeset;
    for (const char* c = dot + 1; *c != '\0' && *c != '@'; ++c) {
        if (*c != '-') codeset += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    return codeset == "utf8";
}

// Decodes one character of the field (one byte, or two for a letter in UTF-8); 0 when the
// bytes are not what the field may hold.
uint32_t NextFieldCharacter(const char*& p, bool utf8) {
    // Moves `p` past what it reads, so `p` must not stand at the end of the text. C3 A9 gives 3 <<
    // 6 | 0x29 = 0xE9.
    const uint8_t first = uint8_t(*p++);
    if (first >= 0x20 && first <= 0x7E) return first;
    if (!utf8 || (first >> 5) != 6) return 0;
    const uint8_t second = uint8_t(*p++);
    if ((second >> 6) != 2) return 0;
    const uint32_t code = uint32_t(first & 0x1F) << 6 | (second & 0x3F);
    // Refuses a two-byte form of a character that fits in one: C1 81 would decode to 0x41.
    return code >= 0x80 ? code : 0;
}

void CheckNameField(const char* name, bool utf8) {
    auto field = std::make_unique<char[]>(kReportNameFieldSize);
    FormatReportName(name, field.get());
    if (std::memchr(field.get(), 0, kReportNameFieldSize) == nullptr) {
        Expect(false, "the name field has no end");
        return;
    }
    // `name` may have no end, so the search is bounded; at most kNameSize - 1 characters count as
    // the name.
    const size_t length = strnlen(name, kNameSize - 1);
    const std::string shown_field = TerminalText(field.get(), std::strlen(field.get()), utf8);
    const char* p = shown_field.c_str();
    size_t columns = 0;
    // The loop must stop at the first problem: a lead byte just before the end makes
    // NextFieldCharacter step over the terminating zero, and another turn would read past the
    // string.
    while (*p != '\0' && g_problem.empty()) {
        const uint32_t shown = NextFieldCharacter(p, utf8);
        Expect(shown != 0, "the name field holds a byte the terminal cannot show");
        if (columns < length) {
            const uint8_t code = uint8_t(name[columns]);
            const bool printable = code >= 0x20 && code <= 0x7E;
            // A printable character must appear as itself. Another code may become '?' or, in
            // UTF-8 only, a character from 0x80 up.
            Expect(printable ? shown == code : (shown == '?' || (utf8 && shown >= 0x80)),
                   "a character of the name is shown as another");
        } else {
            Expect(shown == ' ', "the name field is not padded with spaces");
        }
        // Counts characters, not bytes, so a letter that takes two bytes in UTF-8 still fills one
        // column.
        ++columns;
    }
    Expect(columns == kReportNameColumns, "the name field is not 40 characters wide");
}

int ReportProgram() {
    // Asked inside the machine, with the environment the report itself is printed under.
    g_report_case.utf8_seen = EnvironmentTakesUtf8(Config().environment);
    PrintExitReport(g_report_case.file);
    return 0;
}

// The report's line of table t, as it must be printed.
std::string ExpectedTableLine(const ScoreFile& file, uint8_t t, bool utf8) {
    // Uses the game's own FormatReportName and TerminalText, so this tests how the line is put
    // together; the field's contents are tested by CheckNameField.
    const ScoreEntry& best = file.tables[t].rows[0];
    auto field = std::make_unique<char[]>(kReportNameFieldSize);
    FormatReportName(best.name, field.get());
    const std::string shown = TerminalText(field.get(), std::strlen(field.get()), utf8);
    char numbers[64];
    // The longest result is 30 characters: 11 for a negative ten-digit score, 8 before the check
    // value, 8 for it and 3 after. The cast to 32 bits keeps the sum at eight hex digits where
    // long is wider.
    std::snprintf(numbers, sizeof numbers, "%10ld   (CRC %8lX)\n\n", long{best.score},
                  static_cast<unsigned long>(uint32_t(best.check + kReportCheckAddends[t])));
    return std::string(kReportLabels[t]) + shown + numbers;
}

void CheckReport() {
    const ReportCase& c = g_report_case;
    Expect(c.utf8_seen == c.utf8_expected, "the terminal's code set was misread");
    const std::string& out = c.output;
    Expect(out.rfind("Thank you for playing KWADOX2... :-)\n\n", 0) == 0,
           "the report does not begin with its farewell");
    // The search for each line starts after the one found before, so the lines must come in table
    // order. A missing line leaves the position where it was.
    size_t at = 0;
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        const std::string line = ExpectedTableLine(c.file, t, c.utf8_seen);
        const size_t found = out.find(line, at);
        Expect(found != std::string::npos,
               std::string("the report's line for ") + kReportLabels[t] + "is not as it must be");
        if (found != std::string::npos) at = found + line.size();
    }
    Expect(out.size() >= 27 && out.compare(out.size() - 27, 27, "kwadox2-players@example.org") == 0,
           "the report does not end with the address");
}

}  // namespace

std::string FeedScoreFile(const uint8_t* data, size_t size) {
    BeginFeed();
    const uint8_t form = size > 0 ? data[0] : 0;
    ScoreFileCase& c = g_score_case;
    c.exists = (form & kFormMask) != kFormNoFile;
    c.highlight = uint8_t(form >> 4);
    if ((form & kFormMask) == kFormSealed) {
        c.file = SealedFile(data, size, form);
    } else {
        // The file is as long as the input allows, which gives short files as well as damaged
        // ones. The test of `size` keeps size - 1 from wrapping around on empty input.
        c.file = Slice(data, size, 1, std::min(size > 0 ? size - 1 : 0, kMaxScoreFileInput));
    }
    // The work directory is shared between feeds, so the file saved by an earlier one would
    // otherwise be loaded here.
    std::remove(kScoreFileName);
    if (c.exists) WriteFile(kScoreFileName, c.file);
    RunOnMachine(ScoreFileProgram);
    // Read before EndFeed, while the relative name still points into the work directory.
    const std::vector<uint8_t> saved = ReadFile(kScoreFileName);
    Expect(saved.size() == kScoreFileSize, "the saved file is not 827 bytes long");
    return EndFeed();
}

namespace {

// `expected` may be null. The reference is then the default settings without the variable, or what
// a first run reads from the same value.
std::string CheckBlaster(const uint8_t* data, size_t size, const SoundSettings* expected) {
    BeginFeed();
    const uint8_t flags = size > 0 ? data[0] : 0;
    BlasterCase& c = g_blaster_case;
    c.exists = flags & kBlasterExists;
    const std::string value(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                            size > 0 ? size - 1 : 0);
    if (c.exists) Config().environment.emplace_back("BLASTER", value);
    // Without the variable the program keeps the defaults.
    if (expected != nullptr) {
        c.expected = *expected;
    } else if (!c.exists) {
        // SoundConfig starts with zeros in BlasterProgram, so these defaults match only if
        // ReadBlasterSettings fills them in itself.
        c.expected = {kDefaultSoundPort, kDefaultSoundIrq, kDefaultSoundDma,
                      kCardTypeBeforeBlaster};
    } else {
        RunOnMachine(ReadSettingsProgram);
        c.expected = g_settings_read;
    }
    c.card_at_value = (flags & kCardAtValue) && CardFits(c.expected);
    // Set after the reference is known and before the checked run. CardFits has limited the line
    // to 15 and the channel to 7, so the casts lose nothing.
    if (c.card_at_value) {
        Config().sound_card.port = c.expected.port;
        Config().sound_card.irq = uint8_t(c.expected.irq);
        Config().sound_card.dma = uint8_t(c.expected.dma);
    }
    RunOnMachine(BlasterProgram);
    return EndFeed();
}

}  // namespace

std::string FeedBlaster(const uint8_t* data, size_t size) {
    return CheckBlaster(data, size, nullptr);
}

std::string FeedBlasterExpecting(const uint8_t* data, size_t size, const SoundSettings& expected) {
    return CheckBlaster(data, size, &expected);
}

// A refused script is a normal result, and then only the form of its error is checked.
std::string FeedScript(const uint8_t* data, size_t size) {
    BeginFeed();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (ParseScript(text, &script, &error)) {
        CheckParsedScript(script);
        if (g_problem.empty()) RunParsedScript(script);
    } else {
        CheckParseError(text, error);
    }
    return EndFeed();
}

std::string FeedReportName(const uint8_t* data, size_t size) {
    BeginFeed();
    const uint8_t flags = size > 0 ? data[0] : 0;
    const bool utf8 = flags & kUtf8Field;
    const uint8_t locale = (flags >> kLocaleShift) & kLocaleMask;
    const std::vector<uint8_t> score = Slice(data, size, kReportScoreOffset, 4);
    ReportCase& c = g_report_case;
    SetDefaultScoreFile(c.file);
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        const std::vector<uint8_t> bytes =
            Slice(data, size, kReportNamesOffset + size_t(t) * kNameSize, kNameSize);
        // The name as the program holds it (ended within its field), and as any 40 bytes.
        auto name = std::make_unique<char[]>(kNameSize);
        // Kept without a forced end, in a block of exactly kNameSize bytes, so that a sanitizer
        // build notices a read past the field. The copy placed in the score file below does get
        // its end.
        std::memcpy(name.get(), bytes.data(), kNameSize);
        CheckNameField(name.get(), utf8);
        ScoreEntry& best = c.file.tables[t].rows[0];
        std::memcpy(best.name, bytes.data(), kNameSize);
        best.name[kNameSize - 1] = '\0';
        // Added as unsigned, so it wraps instead of overflowing: a score of 0xFFFFFFFF gives -1, 0
        // and 1. The differing scores also keep the tables' lines apart.
        best.score = int32_t(GetU32(score.data()) + t);
        best.check = ScoreCheckValue(best.score);
    }
    std::string value;
    if (size > kReportLocaleOffset) {
        value.assign(reinterpret_cast<const char*>(data) + kReportLocaleOffset,
                     size - kReportLocaleOffset);
    }
    if (locale > 0) Config().environment.emplace_back(kLocaleVariables[locale - 1], value);
    // An empty value counts as no locale. The value may contain a zero byte, and only what stands
    // before it is read as the locale's name.
    c.utf8_expected =
        locale > 0 && !value.empty() && value[0] != '\0' && ReferenceUtf8(value.c_str());
    // Without a standard output to take over, the program is not run and the report goes
    // unchecked; the name fields were already checked above.
    if (CaptureStdout([] { RunOnMachine(ReportProgram); }, &c.output)) CheckReport();
    return EndFeed();
}

std::string FeedGame(const uint8_t* data, size_t size) {
    BeginFeed();
    Script script;
    std::string error;
    // Input that is no script ends the feed without a problem, since FeedScript is what checks the
    // parser's errors.
    if (ParseScript(std::string(reinterpret_cast<const char*>(data), size), &script, &error)) {
        std::remove(kScoreFileName);
        const Script input = InputUpTo(script, MillisecondsToMachineTime(kLongestGameMs));
        ApplyScriptSettings(input, &Config());
        ResetProgramImage();
        ScriptOutcome outcome = {};
        std::string out;
        const auto run = [&] { outcome = RunScript(KwadoxMain, input, nullptr); };
        const bool captured = CaptureStdout(run, &out);
        // Still runs the program, so that its end can be checked without its text. This cannot be
        // a second run, as CaptureStdout fails only before calling `run`.
        if (!captured) run();
        CheckGameEnd(outcome, captured, out);
    }
    return EndFeed();
}

std::string FeedReplay(const uint8_t* data, size_t size) {
    BeginFeed();
    Replay replay;
    std::string reason;
    if (!DecodeReplay(data, size, &replay, &reason)) {
        Expect(!reason.empty(), "a replay is refused without a reason");
        return EndFeed();
    }
    // The input may be accepted although it is not intact, but what EncodeReplay writes has to
    // read back as intact, with as many inputs and marks.
    const std::vector<uint8_t> again = EncodeReplay(replay);
    Replay reread;
    Expect(DecodeReplay(again.data(), again.size(), &reread, &reason) && reread.intact,
           "a replay read back does not read again as written: " + reason);
    Expect(
        reread.inputs.size() == replay.inputs.size() && reread.marks.size() == replay.marks.size(),
        "a replay read back lost input or marks");
    if (replay.marks.back().at.time <= MillisecondsToMachineTime(kLongestGameMs)) {
        // Neither of the two accepted results, so a run that never sets it is reported.
        int status = -1;
        std::string out;
        // May be null, in which case the verification prints to stderr. What it prints is not
        // looked at; only the status counts.
        FILE* printed = std::tmpfile();
        const auto run = [&] {
            status = VerifyReplay(replay, replay.program, printed ? printed : stderr);
        };
        if (!CaptureStdout(run, &out)) run();
        if (printed) std::fclose(printed);
        Expect(status == kReplayVerified || status == kReplayMismatch,
               "a replay's verification ended with status " + std::to_string(status));
        // Goes one way only: a replay that is not intact must end in a mismatch, while an intact
        // one may end either way.
        Expect(replay.intact || status == kReplayMismatch, "a changed replay was verified");
    }
    return EndFeed();
}

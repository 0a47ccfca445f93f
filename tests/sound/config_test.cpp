// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's settings from BLASTER, its detection, the transfer area and the Windows
// check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/desktop/host_locale.h"
#include "pc/dos.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/private/devices.h"
#include "runtime/dos_bios.h"
#include "sound/sound_config.h"
#include "tests/support/test_machine.h"

namespace {

// Runs the game's sound start-up code on the test machine and checks which settings it reads from
// BLASTER, when it accepts the card and where it places the transfer area. `ParseBlaster` and
// `DetectCard` each run one guest program and copy the game's globals out before it ends. One test
// puts a scripted DSP on the card's ports to count reads. The tests share the machine's
// configuration and have no fixture, so `ResetTestConfig` has to come before a case's own
// settings.
struct Parsed {
    bool found;
    SoundSettings settings;
};

// Reads BLASTER as set to `value` (or absent) with the card type starting at 2.
Parsed ParseBlaster(const char* value) {
    Parsed parsed;
    ResetTestConfig();
    // A null `value` leaves BLASTER out altogether, which differs from an empty one: only the
    // absent variable counts as not found.
    if (value != nullptr) Config().environment = {{"BLASTER", value}};
    RunTestProgram([&] {
        // Port, IRQ and DMA start at values that no case expects, so a default such as 0x220 must
        // have been written by the call. Type 2 stays where no T is given.
        SoundConfig = {0x999, 99, 99, 2};
        parsed.found = ReadBlasterSettings();
        parsed.settings = SoundConfig;
        return 0;
    });
    ResetTestConfig();
    return parsed;
}

TEST(Blaster, SettingsAreReadLetterByLetter) {
    struct Case {
        const char* value;
        bool found;
        uint16_t port, irq, dma, type;
    };
    // A number far too long for the port, behind 5,000 blanks: the port comes out as 0xFFFF and
    // the I5 after it is still read.
    const std::string long_value = std::string(5000, ' ') + "A2" + std::string(3000, '0') + " I5";
    // Numbers end at the first character that does not fit: A22G gives 0x22, and a bare D gives 0.
    // The last of repeated letters wins, and unknown letters are passed over. Values are cut to 16
    // bits, so A-10 becomes 0xFFF0. Numbers beyond 32 bits behave as if held at the limit first,
    // hence 0xFFFF for the huge T and 0 for the huge negative I.
    const std::vector<Case> cases = {
        {"A220 I5 D1 T4", true, 0x220, 5, 1, 4},
        {"a240 i7 d3", true, 0x240, 7, 3, 2},
        {"A220 I7 D1 H5 P330 T6", true, 0x220, 7, 1, 6},
        {"", true, 0x220, 7, 1, 2},
        {nullptr, false, 0x220, 7, 1, 2},
        {"  \t A0x330\t\tI10   D5 ", true, 0x330, 10, 5, 2},
        {"A22G I1x D T", true, 0x22, 1, 0, 0},
        {"Axyz Iq D-1 Z9 M1 ?? T99999999999", true, 0, 0, 0xFFFF, 0xFFFF},
        {"I5 I9 A300 A280", true, 0x280, 9, 1, 2},
        {"A-10 I-99999999999", true, 0xFFF0, 0, 1, 2},
        {"\xFF\x80 A\xE9", true, 0, 7, 1, 2},
        {long_value.c_str(), true, 0xFFFF, 5, 1, 2},
    };
    for (const Case& c : cases) {
        const char* shown = c.value == nullptr ? "(absent)" : c.value;
        Parsed parsed = ParseBlaster(c.value);
        EXPECT_EQ(parsed.found, c.found) << shown;
        EXPECT_EQ(parsed.settings.port, c.port) << shown;
        EXPECT_EQ(parsed.settings.irq, c.irq) << shown;
        EXPECT_EQ(parsed.settings.dma, c.dma) << shown;
        EXPECT_EQ(parsed.settings.cardType, c.type) << shown;
    }
}

// The environment a host gives the program: its locale, and BLASTER for the virtual card.
void PrepareHostEnvironment() {
    ForwardHostLocale(&Config());
    AddCardToEnvironment(&Config());
}

TEST(Blaster, TheDosEnvironmentDescribesTheCardAndTheGameReadsItFromThere) {
    struct Case {
        SoundCardSettings card;
        const char* value;
    };
    const std::vector<Case> cases = {
        {{true, 0x220, 7, 1}, "A220 I7 D1 T3"},
        {{true, 0x240, 5, 3}, "A240 I5 D3 T3"},
        {{true, 0x280, 10, 0}, "A280 I10 D0 T3"},
    };
    // The host's own BLASTER describes other hardware: the program never sees it.
    setenv("BLASTER", "A300 I2 D5 T6", 1);
    for (const Case& c : cases) {
        Parsed parsed;
        std::string seen;
        // Needed in each round: `AddCardToEnvironment` keeps a BLASTER that is already there, so
        // the previous card's value would stay.
        ResetTestConfig();
        // Has to be set before the environment is prepared, since the BLASTER text is made from
        // it.
        Config().sound_card = c.card;
        PrepareHostEnvironment();
        RunTestProgram([&] {
            seen = DosGetEnvironment("BLASTER");
            // The type starts at 2, so the 3 expected below can only come from the T3 in the text.
            SoundConfig = {0x999, 99, 99, 2};
            parsed.found = ReadBlasterSettings();
            parsed.settings = SoundConfig;
            return 0;
        });
        EXPECT_EQ(seen, c.value);
        EXPECT_TRUE(parsed.found) << c.value;
        EXPECT_EQ(parsed.settings.port, c.card.port) << c.value;
        EXPECT_EQ(parsed.settings.irq, c.card.irq) << c.value;
        EXPECT_EQ(parsed.settings.dma, c.card.dma) << c.value;
        EXPECT_EQ(parsed.settings.cardType, 3) << c.value;
    }
    // The host's environment belongs to the whole process, so later tests would inherit the value.
    unsetenv("BLASTER");
    ResetTestConfig();
}

TEST(Blaster, NoCardLeavesNoValueAndAScriptsOwnValueIsKept) {
    ResetTestConfig();
    Config().sound_card.present = false;
    AddCardToEnvironment(&Config());
    EXPECT_TRUE(Config().environment.empty());

    ResetTestConfig();
    Config().environment = {{"BLASTER", "A240 I5 D1"}};
    // The configured card is present here, yet its description neither replaces the script's value
    // nor adds a second entry.
    AddCardToEnvironment(&Config());
    EXPECT_EQ(Config().environment,
              (std::vector<std::pair<std::string, std::string>>{{"BLASTER", "A240 I5 D1"}}));
    ResetTestConfig();
}

// `present` is the game's own verdict; `dsp` and `buffer` are asked for separately, so a test can
// tell which step refused the card.
struct Detection {
    bool dsp;
    bool buffer;
    uint8_t present;
};

// The start-up steps: settings, DSP reset, transfer area, Windows check.
Detection DetectCard() {
    Detection detection;
    RunTestProgram([&] {
        // Cleared first, so that a 1 afterwards comes from this start-up and not from an earlier
        // run.
        SoundCardPresent = 0;
        StartSoundCard();
        detection.present = SoundCardPresent;
        // Has to be asked before the buffer is freed below, after which the pointer is null.
        detection.buffer = TransferArea() != nullptr;
        // A second reset, independent of the verdict: it can succeed although the start-up turned
        // the card down.
        detection.dsp = ResetDsp();
        FreeTransferBuffer();
        return 0;
    });
    // The configuration is gone when this returns, so callers set it up anew before each call.
    ResetTestConfig();
    return detection;
}

TEST(Detection, TheCardIsUsedOnlyWhereItAnswersAndCanBeServed) {
    struct Case {
        const char* blaster;
        uint16_t card_port;
        uint8_t card_irq, card_dma;
        bool present;
    };
    // The refused rows are a port where no card answers (A240, and A2x0, which reads as 2), DMA 4,
    // which is the cascade, DMA 9 and IRQ 16, which the AT does not have, and IRQ 0 and 1, which
    // belong to the timer and the keyboard.
    const std::vector<Case> cases = {
        {nullptr, 0x220, 7, 1, true},       {"A220 I5 D1 T4", 0x220, 5, 1, true},
        {"A240 I5 D1", 0x220, 5, 1, false}, {"A220 I10 D5 T6", 0x220, 10, 5, true},
        {"A220 I2 D3", 0x220, 2, 3, true},  {"A220 I7 D4", 0x220, 7, 4, false},
        {"A220 I7 D9", 0x220, 7, 1, false}, {"A220 I16 D1", 0x220, 7, 1, false},
        {"A220 I0 D1", 0x220, 7, 1, false}, {"A220 I1 D1", 0x220, 7, 1, false},
        {"A2x0 I7 D1", 0x220, 7, 1, false},
    };
    for (const Case& c : cases) {
        ResetTestConfig();
        if (c.blaster != nullptr) Config().environment = {{"BLASTER", c.blaster}};
        Config().sound_card = {true, c.card_port, c.card_irq, c.card_dma};
        Detection d = DetectCard();
        EXPECT_EQ(d.present, c.present ? 1 : 0) << (c.blaster ? c.blaster : "(absent)");
    }
    // The last `DetectCard` reset the configuration, so the missing card is the only change from
    // the defaults.
    Config().sound_card.present = false;
    EXPECT_EQ(DetectCard().present, 0);
}

// A DSP at 220h whose reset answer waits behind `g_ready_after` status reads; the first
// waiting byte is `g_first_byte`, every later one 0xAA.
int g_ready_after;
uint8_t g_first_byte;
// Counts the status reads of one case; the test clears it, as well as `g_bytes_read`, before each
// run.
int g_status_reads;
int g_bytes_read;
// The -1 for a read cannot be mistaken for a written byte, which lies between 0 and 255.
std::vector<std::pair<uint16_t, int>> g_reset_steps;  // writes to 226h, and reads as -1

uint8_t SlowDspRead(uint16_t port) {
    if (port == 0x226) g_reset_steps.emplace_back(port, -1);
    // Counts before it compares: with `g_ready_after` at 1 the very first read is ready, with 101
    // the first hundred are not.
    if (port == 0x22E) return ++g_status_reads >= g_ready_after ? 0x80 : 0x00;
    // After a first byte of 0x00 the reader has to come back for the 0xAA behind it.
    if (port == 0x22A) return g_bytes_read++ == 0 ? g_first_byte : 0xAA;
    return 0xFF;
}

void SlowDspWrite(uint16_t port, uint8_t value) {
    if (port == 0x226) g_reset_steps.emplace_back(port, value);
}

TEST(Detection, TheResetAnswerMustComeWithinAHundredStatusReads) {
    struct Case {
        int ready_after;
        uint8_t first_byte;
        bool found;
    };
    // A wrong byte uses up a read. Ready at 50 with 0x00, the 0xAA is found at read 51; ready at
    // 100, the wrong byte takes the last read and the card is not found.
    for (const Case& c : {Case{1, 0xAA, true}, Case{100, 0xAA, true}, Case{101, 0xAA, false},
                          Case{50, 0x00, true}, Case{100, 0x00, false}}) {
        bool found;
        g_ready_after = c.ready_after;
        g_first_byte = c.first_byte;
        g_status_reads = 0;
        g_bytes_read = 0;
        g_reset_steps.clear();
        RunTestProgram([&] {
            MapPorts(0x220, 0x22F, SlowDspRead, SlowDspWrite);
            // Set by hand because this program skips `ReadBlasterSettings`; the port has to match
            // the range mapped above.
            SoundConfig = {0x220, 7, 1, 2};
            found = ResetDsp();
            return 0;
        });
        EXPECT_EQ(found, c.found) << c.ready_after << " " << int(c.first_byte);
        // Holds for the failing cases too: the search gives up instead of polling on.
        EXPECT_LE(g_status_reads, 100);
        // Reset goes up, four reads of the same port pass the time, and only then does it fall.
        // The comparison is exact, so one read more or less fails.
        const std::vector<std::pair<uint16_t, int>> reset = {{0x226, 1},  {0x226, -1}, {0x226, -1},
                                                             {0x226, -1}, {0x226, -1}, {0x226, 0}};
        EXPECT_EQ(g_reset_steps, reset);
    }
}

TEST(Detection, EnhancedModeWindowsOneToThreeSwitchesTheCardOff) {
    struct Case {
        uint8_t al;
        bool present;
    };
    for (const Case& c : {Case{0, true}, Case{0x80, true}, Case{1, false}, Case{2, false},
                          Case{3, false}, Case{4, true}, Case{0xFF, true}}) {
        ResetTestConfig();
        Config().windows_multiplex_al = c.al;
        Detection d = DetectCard();
        EXPECT_TRUE(d.dsp) << int(c.al);
        // The card answered and the memory was there, so a `present` of 0 can only come from the
        // Windows check; the area is still allocated at that point.
        EXPECT_TRUE(d.buffer) << int(c.al);
        EXPECT_EQ(d.present, c.present ? 1 : 0) << int(c.al);
    }
}

TEST(Detection, NoMemoryForTheTransferAreaMeansNoCard) {
    ResetTestConfig();
    // Too little heap for the transfer area, while the DSP still answers: memory alone decides the
    // verdict.
    Config().heap_limit = 100000;
    Detection d = DetectCard();
    EXPECT_TRUE(d.dsp);
    EXPECT_FALSE(d.buffer);
    EXPECT_EQ(d.present, 0);
}

TEST(TransferArea, NeverCrossesADmaPageAndHoldsTheLongestSample) {
    RunTestProgram([] {
        SoundCardPresent = 0;
        // Without a card no memory is taken, and the pointer stays null.
        EXPECT_FALSE(AllocateTransferBuffer());
        EXPECT_EQ(TransferArea(), nullptr);
        SoundCardPresent = 1;
        // Move the block through every paragraph of a page's worth of offsets.
        for (uint32_t pad = 0; pad < 0x10000; pad += 0x10 * 37) {
            // The filler shifts where the next block starts. It grows by 37 paragraphs, or 592
            // bytes, a round, which makes 111 rounds from 0 to 65,120; the first has no filler.
            uint8_t* filler = pad > 0 ? FarAlloc(pad) : nullptr;
            EXPECT_TRUE(AllocateTransferBuffer()) << pad;
            uint32_t start = PhysicalAddress(TransferArea());
            uint32_t size = TransferAreaSize();
            EXPECT_GE(size, 50500u) << pad;
            EXPECT_LE(size, 0x10000u) << pad;
            // The DMA address counter wraps within 64 KB, so the first and last byte must share a
            // page. An area at 0x2F000 of 0x1000 bytes ends at 0x2FFFF and fits; one byte more
            // would reach page 3.
            EXPECT_EQ(start >> 16, (start + size - 1) >> 16) << pad;
            // Both blocks go back before the next round, so that each allocation is shifted by its
            // own filler alone.
            FreeTransferBuffer();
            EXPECT_EQ(TransferArea(), nullptr);
            FarFree(filler);
        }
        SoundCardPresent = 0;
        return 0;
    });
}

}  // namespace

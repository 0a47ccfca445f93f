// SPDX-License-Identifier: GPL-2.0-or-later
// The FM driver's register writes: set-up, instruments, volumes, notes, bends and the
// percussion layout, and the register pairs that an interrupt must not split.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/cpu.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "tests/sound/port_log.h"
#include "tests/support/test_machine.h"

namespace {

using Writes = std::vector<std::pair<int, int>>;

// Starts the driver on the recording chip and clears the log.
void StartDriver() {
    RecordFmChip();
    FmInit(kFmPort);
    PortLog.clear();
}

// Runs `body` on a freshly set-up driver and returns the register writes it made.
Writes WritesOf(void (*body)()) {
    static void (*run)();
    static Writes writes;
    run = body;
    RunTestProgram([] {
        StartDriver();
        run();
        writes = FmRegisterWrites();
        return 0;
    });
    return writes;
}

TEST(Fm, InitDetectsTheChipResetsEveryRegisterAndLeavesItSilent) {
    static bool with_chip;
    static bool without_chip;
    static Writes writes;
    RunTestProgram([] {
        with_chip = FmInit(kFmPort);
        RecordFmChip();
        FmStatus = 0;
        without_chip = FmInit(kFmPort);
        writes = FmRegisterWrites();
        return 0;
    });
    EXPECT_TRUE(with_chip);
    EXPECT_FALSE(without_chip);
    ASSERT_GT(writes.size(), 6u + 245u + 1u);
    EXPECT_EQ(Writes(writes.begin(), writes.begin() + 6),
              (Writes{{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}}));
    for (int reg = 1; reg <= 0xF5; ++reg) EXPECT_EQ(writes[5 + reg], (std::pair<int, int>{reg, 0}));
    EXPECT_EQ(writes[6 + 245], (std::pair<int, int>{4, 6}));
    // Nothing that follows keys a note on; waveform selection ends enabled.
    for (size_t i = 6 + 246; i < writes.size(); ++i) {
        if (writes[i].first >= 0xB0 && writes[i].first <= 0xB8) {
            EXPECT_EQ(writes[i].second & 0x20, 0);
        }
        if (writes[i].first == 0xBD) {
            EXPECT_EQ(writes[i].second, 0);
        }
    }
    EXPECT_EQ(writes.back(), (std::pair<int, int>{0x01, 0x20}));
}

TEST(Fm, InitOverPlayedNotesReleasesEveryVoiceFastBeforeItsSweep) {
    Writes writes = WritesOf([] {
        FmNoteStart(3, 60);
        FmNoteStart(5, 72);
        PortLog.clear();
        FmInit(kFmPort);
    });
    // After the detection: every voice keyed off (the played ones keep their frequency),
    // the percussion off, every operator in its fastest release; then the sweep from 01h.
    ASSERT_GT(writes.size(), 6u + 28u);
    for (size_t i = 6; i < 6 + 9; ++i) {
        EXPECT_EQ(writes[i].first, 0xB0 + int(i - 6));
        EXPECT_EQ(writes[i].second & 0x20, 0);
    }
    EXPECT_EQ(writes[6 + 3].second, 0x0E);
    EXPECT_EQ(writes[6 + 9], (std::pair<int, int>{0xBD, 0}));
    for (size_t i = 6 + 10; i < 6 + 28; ++i) {
        EXPECT_EQ(writes[i].first & 0xE0, 0x80);
        EXPECT_EQ(writes[i].second & 0x0F, 0x0F);
    }
    EXPECT_EQ(writes[6 + 28], (std::pair<int, int>{0x01, 0}));
}

// Modulator: ksl 2, multiple 5, feedback 3, attack 12, sustain 4, sustaining, decay 6,
// release 7, total level 20, vibrato, frequency modulation. Carrier: ksl 1, multiple 1,
// attack 15, sustain 2, sustaining, decay 3, release 9, total level 10, tremolo, key scale
// rate. Waveforms 2 and 7 (used as 3).
const uint16_t kInstrument[28] = {2, 5, 3,  12, 4, 1, 6, 7,  20, 0, 1, 0, 1, 1,
                                  1, 0, 15, 2,  1, 3, 9, 10, 1,  0, 1, 0, 2, 7};

TEST(Fm, AnInstrumentWritesItsModulatorThenItsCarrier) {
    Writes writes = WritesOf([] { FmLoadInstrument(4, kInstrument); });
    // Voice 4 uses slots 7 and 10: register offsets 9 and 12.
    EXPECT_EQ(writes, (Writes{{0xBD, 0x00},
                              {0x08, 0x00},
                              {0x49, 0x94},
                              {0xC4, 0x06},
                              {0x69, 0xC6},
                              {0x89, 0x47},
                              {0x29, 0x65},
                              {0xE9, 0x02},
                              {0xBD, 0x00},
                              {0x08, 0x00},
                              {0x4C, 0x4A},
                              {0x6C, 0xF3},
                              {0x8C, 0x29},
                              {0x2C, 0xB1},
                              {0xEC, 0x03}}));
}

TEST(Fm, VolumeScalesTheCarrierOnly) {
    Writes writes = WritesOf([] {
        FmLoadInstrument(0, kInstrument);
        PortLog.clear();
        FmSetVolume(0, 64);
        FmSetVolume(0, 0);
        FmSetVolume(0, 500);
    });
    // Carrier level 53 scaled: 64 gives 27, 0 gives 0 (attenuation 63), 500 counts as 127.
    EXPECT_EQ(
        writes,
        (Writes{
            {0x40, 0x94}, {0x43, 0x64}, {0x40, 0x94}, {0x43, 0x7F}, {0x40, 0x94}, {0x43, 0x4A}}));
}

TEST(Fm, NotesTakeTheirFrequencyFromTheTable) {
    struct Case {
        uint8_t note;
        int fnum_low, key_block;
    };
    static Case current;
    for (const Case& c : {Case{60, 0xB2, 0x2E}, Case{0, 0x59, 0x21}, Case{12, 0x59, 0x21},
                          Case{13, 0x6D, 0x21}, Case{24, 0xB2, 0x22}, Case{55, 0x05, 0x2E},
                          Case{107, 0x8B, 0x3E}, Case{108, 0xAF, 0x3E}, Case{255, 0xAF, 0x3E}}) {
        current = c;
        Writes writes = WritesOf([] {
            FmNoteStart(2, current.note);
            FmNoteStop(2);
        });
        EXPECT_EQ(writes,
                  (Writes{{0xA2, c.fnum_low}, {0xB2, c.key_block}, {0xB2, c.key_block & ~0x20}}))
            << int(c.note);
    }
}

TEST(Fm, NotesBelowTheTableAndAboveItStayAtItsEnds) {
    static uint8_t note;
    // Notes 0 to 12 all play as pitch 0: block 0, fnum 345; notes from 108 as the last entry
    // of the table: block 7, fnum 687.
    for (int n = 0; n <= 127; ++n) {
        if (n > 12 && n < 108) continue;
        note = uint8_t(n);
        Writes writes = WritesOf([] { FmNoteStart(0, note); });
        const Writes expected = n <= 12
                                    ? Writes{{0xA0, 345 & 0xFF}, {0xB0, 0x20 | 345 >> 8}}
                                    : Writes{{0xA0, 687 & 0xFF}, {0xB0, 0x20 | 7 << 2 | 687 >> 8}};
        EXPECT_EQ(writes, expected) << n;
    }
}

TEST(Fm, BendsMoveThePitchUpToTheRangeEitherWay) {
    struct Case {
        uint8_t range;
        uint16_t bend;
        int fnum_low, key_block;
    };
    static Case current;
    for (const Case& c :
         {Case{1, 0x2000, 0xB2, 0x2E}, Case{1, 0x3FFF, 0xDB, 0x2E}, Case{1, 0xFFFF, 0xDB, 0x2E},
          Case{1, 0x0000, 0x8B, 0x2E}, Case{2, 0x2800, 0xC6, 0x2E}, Case{0, 0x0000, 0x8B, 0x2E},
          Case{12, 0x0000, 0xB2, 0x2A}, Case{40, 0x3FFF, 0xAF, 0x32}}) {
        current = c;
        Writes writes = WritesOf([] {
            FmSetBendRange(current.range);
            FmNoteStart(0, 60);
            PortLog.clear();
            FmBend(0, current.bend);
        });
        EXPECT_EQ(writes, (Writes{{0xA0, c.fnum_low}, {0xB0, c.key_block}}))
            << int(c.range) << " " << c.bend;
    }
}

TEST(Fm, MelodicLayoutIgnoresVoicesNineAndTen) {
    Writes writes = WritesOf([] {
        for (uint8_t voice : std::initializer_list<uint8_t>{9, 10, 11, 200}) {
            FmLoadInstrument(voice, kInstrument);
            FmSetVolume(voice, 50);
            FmNoteStart(voice, 60);
            FmNoteStop(voice);
            FmBend(voice, 0x3000);
        }
    });
    EXPECT_TRUE(writes.empty());
}

TEST(Fm, RhythmLayoutStrikesPercussionThroughRegisterBD) {
    Writes writes = WritesOf([] {
        FmSetRhythmMode(true);
        Writes setup = FmRegisterWrites();
        // Tom-tom and snare pitches first: voice 8 at pitch 24, voice 7 at 31.
        EXPECT_EQ(Writes(setup.begin(), setup.begin() + 4),
                  (Writes{{0xA8, 0xB2}, {0xB8, 0x06}, {0xA7, 0x05}, {0xB7, 0x0A}}));
        EXPECT_EQ(setup.back(), (std::pair<int, int>{0xBD, 0x20}));
        PortLog.clear();
        FmNoteStart(7, 50);
        FmNoteStart(10, 50);
        FmNoteStart(8, 36);
        FmNoteStart(8, 60);
        FmNoteStop(7);
        FmNoteStop(10);
        FmBend(7, 0x3000);
        FmBend(10, 0x3000);
        FmLoadInstrument(11, kInstrument);
        FmNoteStart(6, 60);
    });
    EXPECT_EQ(writes, (Writes{{0xBD, 0x28},
                              {0xBD, 0x29},
                              {0xBD, 0x2D},
                              {0xA8, 0xB2},
                              {0xB8, 0x0E},
                              {0xA7, 0x05},
                              {0xB7, 0x12},
                              {0xBD, 0x2D},
                              {0xBD, 0x25},
                              {0xBD, 0x24},
                              {0xA6, 0xB2},
                              {0xB6, 0x0E},
                              {0xBD, 0x34}}));
}

TEST(Fm, OneOperatorPercussionVoicesTakeTheFirstHalfOfAnInstrument) {
    Writes writes = WritesOf([] {
        FmSetRhythmMode(true);
        PortLog.clear();
        FmLoadInstrument(7, kInstrument);
    });
    // The snare is slot 16 (offset 20), a carrier slot: it has no feedback register.
    EXPECT_EQ(writes, (Writes{{0xBD, 0x20},
                              {0x08, 0x00},
                              {0x54, 0x94},
                              {0x74, 0xC6},
                              {0x94, 0x47},
                              {0x34, 0x65},
                              {0xF4, 0x02}}));
}

// A timer interrupt that writes FM registers of its own while the main flow writes others.
void WritingTimer() {
    FmWriteReg(0xB8, 0x11);
    EndOfInterrupt();
}

TEST(Fm, AnInterruptNeverSplitsARegisterFromItsValue) {
    static Writes writes;
    static int timer_writes;
    RunTestProgram([] {
        RecordFmChip();
        SetVector(8, WritingTimer);
        // The timer every 84 us: an interrupt falls inside most of the main flow's writes
        // (each takes 43 us), and its own write leaves the main flow time to go on.
        PortOut(0x43, 0x36);
        PortOut(0x40, 100);
        PortOut(0x40, 0);
        for (int i = 0; i < 2000; ++i) FmWriteReg(uint8_t(0xA0 + i % 8), uint8_t(i));
        DisableInterrupts();
        writes = FmRegisterWrites();
        return 0;
    });
    timer_writes = 0;
    for (const auto& [reg, value] : writes) {
        EXPECT_NE(reg, -1);
        if (reg == 0xB8) {
            ++timer_writes;
            EXPECT_EQ(value, 0x11);
        }
    }
    int main_index = 0;
    for (const auto& [reg, value] : writes) {
        if (reg == 0xB8) continue;
        EXPECT_EQ(reg, 0xA0 + main_index % 8);
        EXPECT_EQ(value, main_index % 256);
        ++main_index;
    }
    EXPECT_EQ(main_index, 2000);
    EXPECT_GT(timer_writes, 100);
}

}  // namespace

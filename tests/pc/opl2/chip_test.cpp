// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's parts on their own: the ROM tables its formulas give, the noise register,
// and the pitch, envelope and silence of a note.
#include "pc/opl2/chip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/opl2/rhythm.h"
#include "pc/opl2/tables.h"

namespace {

using opl2::Chip;

TEST(Opl2Tables, TheLogSineAndExponentRomsHaveTheirPublishedEnds) {
    EXPECT_EQ(opl2::kLogSine[0], 2137);  // sin(pi/1024): 8.35 octaves down
    EXPECT_EQ(opl2::kLogSine[1], 1731);
    EXPECT_EQ(opl2::kLogSine[255], 0);
    EXPECT_EQ(opl2::kExponent[0], 2 * 2042);  // the loudest step: 2^(255/256) * 1024
    EXPECT_EQ(opl2::kExponent[255], 2 * 1024);
    for (size_t i = 1; i < 256; ++i) {
        EXPECT_LE(opl2::kLogSine[i], opl2::kLogSine[i - 1]) << i;
        EXPECT_LT(opl2::kExponent[i], opl2::kExponent[i - 1]) << i;
    }
}

TEST(Opl2Noise, AdvancingAndRewindingTheRegisterAgree) {
    uint32_t noise = 1;
    for (uint32_t steps = 1; steps <= 9; ++steps) {
        uint32_t single = noise;
        for (uint32_t i = 0; i < steps; ++i) single = opl2::AdvanceNoise(single, 1);
        EXPECT_EQ(opl2::AdvanceNoise(noise, steps), single) << steps;
        EXPECT_EQ(opl2::RewindNoise(single, steps), noise) << steps;
        noise = single * 7 % 0x7FFFFF + 1;
    }
}

// A sine on channel 0's second operator alone (the first silenced, additive connection) at
// the fastest attack, held until keyed off.
Chip Note(uint8_t f_low, uint8_t block_f_high) {
    Chip chip;
    const uint8_t writes[][2] = {{0xC0, 0x01},  {0x40, 0x3F},
                                 {0x23, 0x21},  {0x43, 0x00},
                                 {0x63, 0xF0},  {0x83, 0x0F},
                                 {0xA0, f_low}, {0xB0, static_cast<uint8_t>(0x20 | block_f_high)}};
    for (const auto& w : writes) chip.Write(w[0], w[1]);
    return chip;
}

std::vector<int16_t> Left(Chip& chip, int samples) {
    std::vector<int16_t> out;
    for (int i = 0; i < samples; ++i) out.push_back(chip.Sample().left);
    return out;
}

int SignChanges(const std::vector<int16_t>& wave) {
    int changes = 0;
    for (size_t i = 1; i < wave.size(); ++i) changes += (wave[i] < 0) != (wave[i - 1] < 0);
    return changes;
}

TEST(Opl2Chip, TheFNumberAndBlockSetThePitch) {
    // f = F-number * 49716 * 2^(block - 20) * multiplier.
    struct Case {
        uint8_t f_low, block_f_high;
        double hertz;
    } cases[] = {{0x00, 0x12, 512 * 49716.0 / (1 << 16)},
                 {0x44, 0x0E, 0x244 * 49716.0 / (1 << 17)},
                 {0x81, 0x19, 0x181 * 49716.0 / (1 << 14)}};
    for (const Case& c : cases) {
        Chip chip = Note(c.f_low, c.block_f_high);
        const int changes = SignChanges(Left(chip, opl2::kChipRate));
        EXPECT_NEAR(changes, 2 * c.hertz, 2) << c.hertz;
    }
}

TEST(Opl2Chip, AKeyOffReleasesToSilenceAndTheChipStartsSilent) {
    Chip quiet;
    for (int16_t s : Left(quiet, 1000)) ASSERT_EQ(s, 0);

    Chip chip = Note(0x00, 0x12);
    std::vector<int16_t> playing = Left(chip, 2000);
    int16_t loudest = 0;
    for (int16_t s : playing) loudest = std::max<int16_t>(loudest, s);
    EXPECT_GT(loudest, 4000);  // a full-scale operator peaks at 4084
    chip.Write(0xB0, 0x12);
    Left(chip, 2000);
    // Silent operators give 0, or -1 in their negative half.
    for (int16_t s : Left(chip, 1000)) ASSERT_TRUE(s >= -2 && s <= 0) << s;
}

}  // namespace

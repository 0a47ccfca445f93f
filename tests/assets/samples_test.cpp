// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in sound effects: layout, catalogue lengths and levels.
#include "assets/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Checks the nine built-in sound effects against a table that pairs each one with its expected
// data length, with a trace so that a failure names its sample. The header test reads the 8 bytes
// ahead of the data; the level test then walks the data by the table's length, so it relies on the
// match that the header test checks. The last test fixes the order of the splat table.
constexpr int kMagicOffset = 0;
constexpr int kLengthOffset = 4;
constexpr int kRateOffset = 6;
constexpr int kDataOffset = 8;
constexpr uint16_t kRate = 22050;
constexpr int kSilence = 0x80;

struct CatalogueEntry {
    const char* name;
    const uint8_t* sample;
    uint16_t length;
};

// Lengths count data bytes only: SampleClick's 469 run from byte 8 to byte 476.
const CatalogueEntry kCatalogue[] = {
    {"SampleSplat1", SampleSplat1, 13033},     {"SampleSplat2", SampleSplat2, 13149},
    {"SampleSplat3", SampleSplat3, 11595},     {"SampleRowsCleared", SampleRowsCleared, 18750},
    {"SampleClick", SampleClick, 469},         {"SampleStart", SampleStart, 35966},
    {"SampleLevelUp", SampleLevelUp, 28178},   {"SampleGameOver", SampleGameOver, 23148},
    {"SampleFarewell", SampleFarewell, 14453},
};

// Low byte first: 0x22, 0x56 gives 0x5622, which is 22050.
uint16_t ReadU16(const uint8_t* bytes, int offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

TEST(Samples, HeaderHasMagicCatalogueLengthAndRate) {
    for (const CatalogueEntry& entry : kCatalogue) {
        SCOPED_TRACE(entry.name);
        const uint8_t* s = entry.sample;
        EXPECT_EQ(s[kMagicOffset + 0], 0x2E);
        EXPECT_EQ(s[kMagicOffset + 1], 0x53);
        EXPECT_EQ(s[kMagicOffset + 2], 0x4D);
        EXPECT_EQ(s[kMagicOffset + 3], 0x50);
        EXPECT_EQ(ReadU16(s, kLengthOffset), entry.length);
        EXPECT_EQ(ReadU16(s, kRateOffset), kRate);
    }
}

// A sound must start and end at the silence level (no click), never touch the ends of the
// 8-bit range (no clipping) and be loud enough to be heard next to the others.
TEST(Samples, DataIsAudibleUnclippedAndStartsAndEndsInSilence) {
    for (const CatalogueEntry& entry : kCatalogue) {
        SCOPED_TRACE(entry.name);
        const uint8_t* data = entry.sample + kDataOffset;
        const int n = entry.length;
        for (int i = 0; i < 4; ++i) {
            // Unsigned 8-bit sound rests at 0x80, so values from 124 to 132 pass.
            EXPECT_LE(std::abs(data[i] - kSilence), 4) << "start " << i;
            EXPECT_LE(std::abs(data[n - 1 - i] - kSilence), 4) << "end " << i;
        }
        int peak = 0;
        double energy = 0.0;
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(data[i], 0x00) << "clipped at " << i;
            EXPECT_LT(data[i], 0xFF) << "clipped at " << i;
            const int v = data[i] - kSilence;
            peak = std::max(peak, std::abs(v));
            energy += static_cast<double>(v) * v;
        }
        // Dividing by 127 makes the bounds shares of the largest unclipped swing: 0.08 is about 10
        // steps around the silence level, 0.35 about 44.
        const double rms = std::sqrt(energy / n) / 127.0;
        EXPECT_GE(peak, 64);  // at least half of full scale
        EXPECT_GT(rms, 0.08);
        EXPECT_LT(rms, 0.35);
    }
}

TEST(Samples, SplatSamplesAreTheThreeCries) {
    // Compares addresses: an equal copy of the bytes would not pass.
    EXPECT_EQ(SplatSamples[0], SampleSplat1);
    EXPECT_EQ(SplatSamples[1], SampleSplat2);
    EXPECT_EQ(SplatSamples[2], SampleSplat3);
}

}  // namespace

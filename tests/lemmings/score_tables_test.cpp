// SPDX-License-Identifier: GPL-2.0-or-later
// The check value, the checksum, the guarded score operations and the file layout.
#include "lemmings/score_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/score_fixture.h"

namespace {

// Pins down the score arithmetic and the file layout with fixed numbers. The first tests compare
// check values and checksums with results worked out by hand, the next ones change guarded scores
// and look at the pair of score and check value, and the last ones encode an image, read single
// bytes at known offsets and decode it again. U32At and U16At read the encoded numbers
// independently of the decoder under test.
uint32_t U32At(const uint8_t* bytes, int offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// The low byte comes first: 0x02 followed by 0x01 reads as 0x0102.
uint16_t U16At(const uint8_t* bytes, int offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

TEST(ScoreCheckValueTest, HighHalfFromTheFirstAddendUnlessTheSecondSumIsNegative) {
    struct Case {
        int32_t score;
        uint32_t check;
    };
    // The score's low 16 bits move the high half: 354493 is 0x000568BD, and 0x1C35 + 0x68BD =
    // 0x84F2. Its upper bits move the low half. Once the low half reaches 0x8000 the sum is
    // negative and the high half becomes 0xFFFF, which is why the largest and the smallest score
    // share one value.
    const Case cases[] = {
        {0, 0x1C355A17u},
        {1, 0x1C365A17u},
        {-1, 0x1C345A17u},
        {354493, 0x84F25A1Du},
        {-15000, 0xE19D5A17u},
        {std::numeric_limits<int32_t>::max(), 0xFFFFDA17u},
        {std::numeric_limits<int32_t>::min(), 0xFFFFDA17u},
        {635968567, 0xFFFF8000u},  // the second sum just negative
        {635968566, 0x386B7FFFu},  // the second sum just positive
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreCheckValue(c.score), c.check) << c.score;
}

TEST(ScoreCheckValueTest, NearbyScoresGetDifferentValues) {
    EXPECT_NE(ScoreCheckValue(1000), ScoreCheckValue(1001));
    // These two differ only above the low 16 bits, so the upper half of the score must count as
    // well.
    EXPECT_NE(ScoreCheckValue(0), ScoreCheckValue(65536));
}

TEST(ScoreFileChecksumTest, ShiftsInSixteenBitsAndExtendsTheSign) {
    // No bytes leave the bare seed, and the null pointer is not read.
    EXPECT_EQ(ScoreFileChecksum(nullptr, 0), kChecksumSeed);
    const uint8_t one[] = {0xFF};
    // A single byte is shifted by 1 mod M.
    EXPECT_EQ(ScoreFileChecksum(one, 1), kChecksumSeed + (0xFFu << 1));
    // Ten bytes of 0xFF: byte i is shifted by (10 - i) mod 11, i.e. 10 down to 1. Shifts of 8
    // and more leave a negative 16-bit value whose sign is extended.
    std::vector<uint8_t> ten(10, 0xFF);
    int32_t expected = 0;
    // The narrowing to 16 bits comes before the addition, so large shifts subtract from the sum
    // instead of adding to it.
    for (int k = 10; k >= 1; --k) expected += int16_t(uint16_t(0xFF << k));
    EXPECT_EQ(ScoreFileChecksum(ten.data(), 10), kChecksumSeed + uint32_t(expected));
    // 0xFF << 10 is 0x3FC00; its low 16 bits, 0xFC00, are -1024 when signed.
    EXPECT_EQ(int16_t(uint16_t(0xFF << 10)), -1024);
    // With eleven bytes the first one is shifted by 11 mod 11 = 0.
    std::vector<uint8_t> eleven(11, 0);
    // The other ten bytes are zero and add nothing whatever their shift, so the sum is the seed
    // plus 255.
    eleven[0] = 0xFF;
    EXPECT_EQ(ScoreFileChecksum(eleven.data(), 11), kChecksumSeed + 0xFF);
}

TEST(ScoreFileChecksumTest, FileChecksumSkipsItsOwnField) {
    uint8_t image[kScoreFileSize] = {};
    image[0] = 2;
    image[kScoreFileSize - 1] = 9;
    const uint32_t sum = FileChecksum(image);
    // 43 bytes before the field, 4 in it and 780 after it make 827. Each part is summed with its
    // own seed and its own shifts, so the seed counts twice.
    EXPECT_EQ(sum, ScoreFileChecksum(image, 43) + ScoreFileChecksum(image + 47, 780));
    for (int i = kFileChecksumOffset; i < kFileTablesOffset; ++i) image[i] = 0xAB;
    EXPECT_EQ(FileChecksum(image), sum);
    // Byte 100 lies in the first table, outside the skipped field.
    image[100] = 1;
    EXPECT_NE(FileChecksum(image), sum);
}

TEST(GuardedScoreTest, AddReadAndReset) {
    ScoreEntry entry = ScoreRow("Ann", 100, 3, 4);
    EXPECT_EQ(AddToScore(entry, 45), 145);
    // 145 - 200 = -55: a score may fall below zero and is not held at 0.
    EXPECT_EQ(AddToScore(entry, -200), -55);
    EXPECT_EQ(ReadScore(entry), -55);
    EXPECT_EQ(entry.check, ScoreCheckValue(-55));
    ResetScore(entry);
    EXPECT_EQ(entry.score, 0);
    EXPECT_EQ(entry.check, ScoreCheckValue(0));
    EXPECT_STREQ(entry.name, "Ann");
    EXPECT_EQ(entry.killed, 3);
    EXPECT_EQ(entry.lines, 4);
}

TEST(GuardedScoreTest, AMismatchedCheckResetsTheRowAndDropsThePoints) {
    ScoreEntry entry = ScoreRow("Bob", 5000, 1, 2);
    entry.score = 999999;  // altered in memory
    // The 10 points are lost along with the altered score. The reset leaves a matching pair, so
    // the same call works the next time.
    EXPECT_EQ(AddToScore(entry, 10), 0);
    EXPECT_EQ(entry.score, 0);
    EXPECT_EQ(entry.check, ScoreCheckValue(0));
    EXPECT_EQ(AddToScore(entry, 10), 10);

    ScoreEntry read = ScoreRow("Cy", 77, 0, 0);
    read.check ^= 1;
    EXPECT_EQ(ReadScore(read), 0);
    EXPECT_EQ(read.score, 0);
    // The first read has repaired the row, so the second finds a valid zero.
    EXPECT_EQ(ReadScore(read), 0);
    EXPECT_EQ(read.check, ScoreCheckValue(0));
}

TEST(GuardedScoreTest, WrapsPastTheLargestScoreWithAMatchingCheck) {
    // Adding 10 goes 5 past the largest value. The first step past it lands on the smallest, and
    // the other four give the smallest plus 4.
    ScoreEntry entry = ScoreRow("", std::numeric_limits<int32_t>::max() - 5, 0, 0);
    EXPECT_EQ(AddToScore(entry, 10), std::numeric_limits<int32_t>::min() + 4);
    EXPECT_EQ(entry.check, ScoreCheckValue(entry.score));
    EXPECT_EQ(ReadScore(entry), std::numeric_limits<int32_t>::min() + 4);
}

TEST(ScoreFileLayoutTest, EncodesEveryFieldAtItsOffset) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.mode = 2;
    image.level = 9;
    image.height = 23;
    std::strcpy(image.playerName, "Zed");
    image.checksum = 0x11223344;
    // The two bytes of each count differ, so a swapped byte order would be noticed.
    image.tables[1].rows[3] = ScoreRow("Alive four", -123456, 0x0102, 0xA0B0);
    image.tables[2].rows[4] = ScoreRow("Last", 0x7FFFFFFF, 65535, 1);

    uint8_t bytes[kScoreFileSize];
    EncodeScoreFile(image, bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 9);
    EXPECT_EQ(bytes[2], 23);
    EXPECT_EQ(std::memcmp(bytes + 3, "Zed\0", 4), 0);
    EXPECT_EQ(U32At(bytes, 43), 0x11223344u);
    // A header of 47 bytes, one whole table and three rows put this row at 463.
    const int row = 47 + 260 * 1 + 52 * 3;
    EXPECT_EQ(std::memcmp(bytes + row, "Alive four\0", 11), 0);
    EXPECT_EQ(int32_t(U32At(bytes, row + 40)), -123456);
    EXPECT_EQ(U32At(bytes, row + 44), ScoreCheckValue(-123456));
    EXPECT_EQ(U16At(bytes, row + 48), 0x0102);
    EXPECT_EQ(U16At(bytes, row + 50), 0xA0B0);
    const int last = 47 + 260 * 2 + 52 * 4;
    // The last row ends exactly at the end of the file, with no padding after it.
    EXPECT_EQ(last + 52, 827);
    EXPECT_EQ(U32At(bytes, last + 40), 0x7FFFFFFFu);
    EXPECT_EQ(U16At(bytes, last + 48), 65535);
    // An empty row: empty name, score 0 with its check value, no counts.
    const int empty = 47;
    EXPECT_EQ(bytes[empty], 0);
    EXPECT_EQ(U32At(bytes, empty + 40), 0u);
    EXPECT_EQ(U32At(bytes, empty + 44), ScoreCheckValue(0));

    ScoreFile back;
    ASSERT_TRUE(DecodeScoreFile(bytes, back));
    uint8_t again[kScoreFileSize];
    EncodeScoreFile(back, again);
    // Comparing a second encoding shows that decoding lost nothing, including the checksum set by
    // hand above.
    EXPECT_EQ(std::memcmp(bytes, again, kScoreFileSize), 0);
}

TEST(ScoreFileLayoutTest, DecodingRefusesWhatNoSaveWrites) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    uint8_t good[kScoreFileSize];
    EncodeScoreFile(image, good);
    struct Case {
        const char* name;
        int offset;
        uint8_t value;
    };
    // The accepted maximum values, 2, 9 and 23, are covered by the layout test above.
    const Case cases[] = {
        {"mode 3", 0, 3},
        {"level 10", 1, 10},
        {"height 24", 2, 24},
        {"mode 255", 0, 255},
    };
    for (const Case& c : cases) {
        uint8_t bytes[kScoreFileSize];
        std::memcpy(bytes, good, kScoreFileSize);
        bytes[c.offset] = c.value;
        ScoreFile decoded;
        EXPECT_FALSE(DecodeScoreFile(bytes, decoded)) << c.name;
    }
    // The player name, then names in the first, second and third table. For 47 + 260 + 104 = 411
    // the expression below finds table 364 / 260 = 1 and row 104 / 52 = 2.
    const int nameOffsets[] = {3, 47, 47 + 260 + 52 * 2, 47 + 260 * 2 + 52 * 4};
    for (int offset : nameOffsets) {
        uint8_t bytes[kScoreFileSize];
        std::memcpy(bytes, good, kScoreFileSize);
        std::memset(bytes + offset, 'A', kNameSize);
        ScoreFile decoded;
        EXPECT_FALSE(DecodeScoreFile(bytes, decoded)) << offset;
        // Even so, no name reaches past its 40 bytes: it ends after 39 characters.
        const char* name =
            offset == 3 ? decoded.playerName
                        : decoded.tables[(offset - 47) / 260].rows[(offset - 47) % 260 / 52].name;
        EXPECT_EQ(std::strlen(name), 39u) << offset;
    }
}

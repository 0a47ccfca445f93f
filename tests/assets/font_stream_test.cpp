// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in font's byte stream: its height, the 104 records for 103 codes with the width of
// every character, whole bitmaps of two bits per pixel, the end record, and glyphs that leave
// their last column blank so that letters drawn edge to edge stay apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/font.h"

namespace {

constexpr int kHeight = 7;
constexpr uint8_t kEndCode = 0xFF;
constexpr uint8_t kControlCode = 0x04;
constexpr int kControlWidth = 149;

struct Record {
    uint8_t code;
    uint8_t width;
    uint8_t count;
    const uint8_t* bits;
};

// Walks the stream the way the loader does, record by record up to the end record.
std::vector<Record> Records() {
    std::vector<Record> records;
    const uint8_t* p = BuiltInFont + 1;
    while (*p != kEndCode && records.size() < 300) {
        records.push_back({p[0], p[1], p[2], p + 3});
        p += 3 + p[2];
    }
    return records;
}

// The last record for a code, as the loader keeps it; null if there is none.
const Record* Glyph(const std::vector<Record>& records, uint8_t code) {
    const Record* found = nullptr;
    for (const Record& record : records) {
        if (record.code == code) found = &record;
    }
    return found;
}

int Pixel(const Record& record, int x, int y) {
    const int index = y * record.width + x;
    return (record.bits[index / 4] >> (2 * (index % 4))) & 3;
}

struct WidthGroup {
    int width;
    std::string characters;
};

// Every character with a glyph, by width; codes above 7Fh are the Kamenicky letters.
const std::vector<WidthGroup>& WidthTable() {
    static const std::vector<WidthGroup> table = {
        {3, " !.:il"},
        {4, "\"',-j\xA1"},
        {5, "()1Ifrtz\x91\x9F\xA9"},
        {6, "023456789?EFJLabcdeghknopqsuvxy\x82\x87\x88\x89\x90\x96\x98\xA0\xA2\xA3\xA4\xA8"},
        {7, "ABCDGHKOPQRSTUVXYZ\x80\x83\x85\x86\x8F\x92\x95\x97\x9B\x9D\x9E\xA6"},
        {8, "MNWw\xA5"},
        {9, "m"},
    };
    return table;
}

TEST(FontStreamTest, HeightIsSeven) {
    EXPECT_EQ(BuiltInFont[0], kHeight);
}

TEST(FontStreamTest, HoldsOneHundredFourRecordsForOneHundredThreeCodes) {
    const std::vector<Record> records = Records();
    EXPECT_EQ(records.size(), 104u);
    int codes = 0;
    for (int code = 0; code < 256; ++code) {
        if (Glyph(records, uint8_t(code))) ++codes;
    }
    EXPECT_EQ(codes, 103);
}

TEST(FontStreamTest, EveryCharacterHasTheWidthOfTheTable) {
    const std::vector<Record> records = Records();
    std::vector<bool> listed(256, false);
    for (const WidthGroup& group : WidthTable()) {
        for (char ch : group.characters) {
            const uint8_t code = uint8_t(ch);
            listed[code] = true;
            SCOPED_TRACE(int(code));
            const Record* glyph = Glyph(records, code);
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->width, group.width);
        }
    }
    listed[kControlCode] = true;
    for (int code = 0; code < 256; ++code) {
        if (!listed[code]) {
            EXPECT_EQ(Glyph(records, uint8_t(code)), nullptr) << code;
        }
    }
}

TEST(FontStreamTest, BitmapsAreWholeExceptTheControlRecord) {
    for (const Record& record : Records()) {
        SCOPED_TRACE(int(record.code));
        if (record.code == kControlCode) {
            EXPECT_EQ(record.width, kControlWidth);
            EXPECT_EQ(record.count, 0);
        } else {
            EXPECT_EQ(record.count, (record.width * kHeight + 3) / 4);
        }
    }
}

TEST(FontStreamTest, TheLaterOfTheTwoRecordsForSmallAWithAcuteIsTheSixPixelOne) {
    const std::vector<Record> records = Records();
    int seen = 0;
    for (const Record& record : records) seen += record.code == 0xA0;
    EXPECT_EQ(seen, 2);
    ASSERT_NE(Glyph(records, 0xA0), nullptr);
    EXPECT_EQ(Glyph(records, 0xA0)->width, 6);
}

TEST(FontStreamTest, EndsWithTheEndRecordAndHasNoGlyphForFFh) {
    const uint8_t* p = BuiltInFont + 1;
    for (const Record& record : Records()) {
        EXPECT_NE(record.code, kEndCode);
        p += 3 + record.count;
    }
    EXPECT_EQ(p[0], kEndCode);
}

TEST(FontStreamTest, GlyphsLeaveTheirLastColumnBlankAndHaveABody) {
    for (const Record& record : Records()) {
        if (record.count == 0 || record.code == ' ') continue;
        SCOPED_TRACE(int(record.code));
        int body = 0;
        for (int y = 0; y < kHeight; ++y) {
            EXPECT_EQ(Pixel(record, record.width - 1, y), 0) << "row " << y;
            for (int x = 0; x < record.width; ++x) body += Pixel(record, x, y) == 1;
        }
        EXPECT_GT(body, 0);
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The committed corpus of outside input (boundary cases and every input a fuzz target once
// stopped at) replayed through the entry points the fuzz targets use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/hardening/outside_inputs.h"

namespace {

namespace fs = std::filesystem;

using Entry = std::string (*)(const uint8_t*, size_t);

std::vector<fs::path> CorpusFiles(const char* kind) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(KX_CORPUS_DIR) / kind)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes a run repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadCorpusFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replay(const char* kind, Entry entry) {
    const std::vector<fs::path> files = CorpusFiles(kind);
    ASSERT_FALSE(files.empty()) << "no corpus for " << kind;
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = ReadCorpusFile(file);
        EXPECT_EQ(entry(bytes.data(), bytes.size()), "") << file.filename();
    }
}

TEST(OutsideInputCorpus, ScoreFiles) {
    Replay("score_file", FeedScoreFile);
}

// The settings each BLASTER value of the corpus gives (its first byte: bit 0 the variable is
// set, bit 1 a card answers there). Numbers are read as the C library reads a long of 32
// bits, clamped, and kept in 16; letters other than A, I, D and T are passed over.
struct BlasterRow {
    const char* file;
    SoundSettings settings;
};

constexpr uint16_t kKept = kCardTypeBeforeBlaster;
constexpr SoundSettings kDefaults = {kDefaultSoundPort, kDefaultSoundIrq, kDefaultSoundDma, kKept};

const BlasterRow kBlasterRows[] = {
    {"absent", kDefaults},                                // (not set)
    {"absent-with-value", kDefaults},                     // (not set) A240 I5
    {"card-at-value-without-blaster", kDefaults},         // (not set) A240 I10 D5 TF
    {"cascade-channel", {0x220, 7, 4, kKept}},            // A220 I7 D4
    {"cascade-line-card-there", {0x210, 2, 0, 3}},        // A210 I2 D0 T3
    {"empty", kDefaults},                                 // (empty)
    {"hex-prefix-alone", {0, 0, 0, kKept}},               // A0x I0x5 D0
    {"high-bytes", kDefaults},                            // \xE1220 \xC9 \xFF\xFE
    {"high-channel-card-there", {0x280, 15, 7, 6}},       // A280 I15 D7 T6
    {"ignored-letters", {0x220, 7, 1, 6}},                // A220 I7 D1 H5 P330 T6
    {"letters-alone", {0, 0, 0, 0}},                      // A I D T
    {"line-10-channel-5-card-there", {0x240, 10, 5, 6}},  // A240 I10 D5 T6
    {"lower-case", {0x240, 7, 3, kKept}},                 // a240 i7 d3
    {"newline-before-number", {0, 0, 1, kKept}},          // A\n220 I\r5
    {"nul-inside", {0x240, 7, 1, kKept}},                 // A240\0I5
    {"overflow", {0xFFFF, 0, 0xFFFF, 0xFFFF}},        // A1FFFFFFFFFFFF I-2147483649 D2147483648 T-1
    {"spaces-only", kDefaults},                       // 1000 spaces
    {"tabs-signs-huge", {0x220, 0xFFFB, 0xFFFF, 7}},  // \t\t A0x220\tI-5 D99999999999999999999 T+7
    {"typical", {0x220, 5, 1, 4}},                    // A220 I5 D1 T4
    {"typical-card-there", {0x220, 5, 1, 4}},         // A220 I5 D1 T4
};

TEST(OutsideInputCorpus, BlasterValues) {
    const std::vector<fs::path> files = CorpusFiles("blaster");
    ASSERT_EQ(files.size(), std::size(kBlasterRows)) << "a BLASTER value without its settings";
    for (const fs::path& file : files) {
        const BlasterRow* row =
            std::find_if(std::begin(kBlasterRows), std::end(kBlasterRows),
                         [&](const BlasterRow& r) { return file.filename() == r.file; });
        ASSERT_NE(row, std::end(kBlasterRows)) << "no settings for " << file.filename();
        const std::vector<uint8_t> bytes = ReadCorpusFile(file);
        EXPECT_EQ(FeedBlasterExpecting(bytes.data(), bytes.size(), row->settings), "")
            << file.filename();
        EXPECT_EQ(FeedBlaster(bytes.data(), bytes.size()), "") << file.filename();
    }
}

TEST(OutsideInputCorpus, SimScripts) {
    Replay("script", FeedScript);
}

TEST(OutsideInputCorpus, WholeGames) {
    Replay("game", FeedGame);
}

TEST(OutsideInputCorpus, ReportNames) {
    Replay("report_name", FeedReportName);
}

TEST(OutsideInputCorpus, ReplayFiles) {
    Replay("replay", FeedReplay);
}

}  // namespace

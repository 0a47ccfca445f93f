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

// Feeds each file of one kind to its entry point, which answers with an empty string when its
// checks held and with the first problem otherwise.
void Replay(const char* kind, Entry entry) {
    const std::vector<fs::path> files = CorpusFiles(kind);
    // An empty directory would otherwise pass without testing anything. The assertion leaves only
    // this helper, which suffices as each test does nothing after it.
    ASSERT_FALSE(files.empty()) << "no corpus for " << kind;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // EXPECT rather than ASSERT, so one failing file does not hide the others; the file name
        // tells which input to look at.
        EXPECT_EQ(entry(bytes.data(), bytes.size()), "") << file.filename();
    }
}

TEST(OutsideInputCorpus, ScoreFiles) {
    Replay("score_file", FeedScoreFile);
}

TEST(OutsideInputCorpus, BlasterValues) {
    Replay("blaster", FeedBlaster);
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

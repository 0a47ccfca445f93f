// SPDX-License-Identifier: GPL-2.0-or-later
// The committed corpus of requests (boundary cases and every input the request fuzz target
// once stopped at) replayed through the fuzz target's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/hosts/league/request_feed.h"

namespace {

namespace fs = std::filesystem;

TEST(LeagueRequests, TheCorpusIsHandled) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(KX_REQUEST_CORPUS)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        EXPECT_EQ(FeedRequest(bytes.data(), bytes.size()), "") << file.filename();
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "hosts/replay/replay.h"
#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

class ReplayStoreTest : public TestDirectory {};

// A one-game replay whose run started `seconds` after a fixed moment; its end record's first
// byte is `tag`.
Replay GameReplay(uint64_t seconds, uint8_t tag) {
    Replay replay;
    replay.recorded = 1766000000 + seconds;
    replay.marks = {{{10, 100}, 2, std::vector<uint8_t>(53, tag)}};
    return replay;
}

std::set<std::string> Stored() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kReplayFolder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool TaggedOne(const Replay& replay) {
    return replay.marks.back().record[0] == 1;
}

TEST_F(ReplayStoreTest, KeepsTheLastTwentyAndTheOlderOnesItIsToldTo) {
    std::string reason;
    for (uint8_t game = 0; game < 25; ++game) {
        ASSERT_TRUE(StoreReplay("", GameReplay(game * 60u, game == 2 ? 1 : 0), TaggedOne, &reason))
            << reason;
    }
    const std::set<std::string> names = Stored();
    EXPECT_EQ(names.size(), kRecentReplays + 1);
    EXPECT_EQ(names.count(ReplayFileName(GameReplay(2 * 60, 1))), 1u);
    EXPECT_EQ(names.count(ReplayFileName(GameReplay(3 * 60, 0))), 0u);
    EXPECT_EQ(names.count(ReplayFileName(GameReplay(24 * 60, 0))), 1u);
    Replay read;
    ASSERT_TRUE(ReadReplayFile(std::string(kReplayFolder) + "/" + *names.rbegin(), &read, &reason))
        << reason;
}

TEST_F(ReplayStoreTest, LeavesFilesItCannotReadAlone) {
    fs::create_directory(kReplayFolder);
    const std::string newer = std::string(kReplayFolder) + "/00000000-000000-game001.kx2r";
    const std::string other = std::string(kReplayFolder) + "/000-notes.kx2r";
    WriteFileBytes(newer.c_str(), {'K', 'X', '2', 'R', 2, 0});
    WriteFileBytes(other.c_str(), {'h', 'i'});
    std::string reason;
    for (uint8_t game = 0; game <= kRecentReplays; ++game) {
        ASSERT_TRUE(StoreReplay("", GameReplay(game * 60u, 0), nullptr, &reason)) << reason;
    }
    EXPECT_TRUE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Stored().size(), kRecentReplays + 2);
}

TEST_F(ReplayStoreTest, AReplayFolderThatIsAFileIsReported) {
    WriteFileBytes(kReplayFolder, {1});
    std::string reason;
    EXPECT_FALSE(StoreReplay("", GameReplay(0, 0), nullptr, &reason));
    EXPECT_NE(reason.find(kReplayFolder), std::string::npos) << reason;
}

TEST_F(ReplayStoreTest, ReadsNeitherDevicesNorHugeFiles) {
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_FALSE(ReadSmallFile("/dev/zero", 16, &bytes, &reason));
    EXPECT_EQ(reason, "not a regular file");
    WriteFileBytes("big", std::vector<uint8_t>(100, 7));
    EXPECT_FALSE(ReadSmallFile("big", 16, &bytes, &reason));
    EXPECT_EQ(reason, "larger than 16 bytes");
    EXPECT_TRUE(bytes.empty());
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "hosts/replay/replay.h"
#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

// Stores small made-up replays and checks which files are left, under which names and with what
// content. GameReplay builds a replay from a start time and a tag byte, StoreGames stores a series
// of them through StoreReplay, and Stored lists the names then found in kReplayFolder. The tag is
// what tells otherwise equal replays apart, both for TaggedOne and when a file is read back. Paths
// are relative, so each test counts on starting in a directory that holds no replays.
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
    // The set is ordered by name, so rbegin gives the highest name.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kReplayFolder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

constexpr char kScores[] = "SCORES";

// Goes by the tag in the last mark's record and ignores the score file's bytes. StoreGames gives
// tag 1 to game 2 only.
bool TaggedOne(const Replay& replay, const std::vector<uint8_t>&) {
    return replay.marks.back().record[0] == 1;
}

// Stores `count` one-game replays a minute apart; false when one could not be stored.
bool StoreGames(uint8_t count, ReplayKept kept) {
    std::string path;
    int error = 0;
    for (uint8_t game = 0; game < count; ++game) {
        const Replay replay = GameReplay(game * 60u, game == 2 ? 1 : 0);
        if (!StoreReplay("", replay, kScores, kept, &path, &error)) {
            ADD_FAILURE() << path << ": " << std::strerror(error);
            return false;
        }
    }
    return true;
}

TEST_F(ReplayStoreTest, KeepsTheLastTwentyAndTheOlderOnesItIsToldTo) {
    // Games 0 to 24 are stored. The last twenty are 5 to 24, and game 2 stays because TaggedOne
    // picks it, which makes 21 files; game 3 is too old and untagged, so it goes.
    ASSERT_TRUE(StoreGames(25, TaggedOne));
    std::string reason;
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
    // One game over the limit forces a removal. The two unreadable files neither go nor take a
    // game's place, so the limit plus 2 files remain.
    ASSERT_TRUE(StoreGames(kRecentReplays + 1, nullptr));
    EXPECT_TRUE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Stored().size(), kRecentReplays + 2);
}

TEST_F(ReplayStoreTest, AReplayFolderThatIsAFileIsReported) {
    // A plain file takes the folder's name, so no replay can be created beneath it.
    WriteFileBytes(kReplayFolder, {1});
    std::string path;
    int error = 0;
    EXPECT_FALSE(StoreReplay("", GameReplay(0, 0), kScores, nullptr, &path, &error));
    EXPECT_NE(path.find(kReplayFolder), std::string::npos) << path;
    EXPECT_EQ(error, ENOTDIR) << std::strerror(error);
}

// Two games ending under the same name (two programs started in the same second) keep a
// replay each; a file that is not ours under the name stays as it is.
TEST_F(ReplayStoreTest, ATakenNameIsNeverWrittenOver) {
    fs::create_directory(kReplayFolder);
    const std::string taken = std::string(kReplayFolder) + "/" + ReplayFileName(GameReplay(0, 0));
    WriteFileBytes(taken.c_str(), {'m', 'i', 'n', 'e'});
    std::string path;
    int error = 0;
    // The foreign file holds the plain name, so tag 0 ends up under attempt 1 and tag 1 under
    // attempt 2; the loop below therefore expects attempt - 1 as the tag.
    for (uint8_t tag = 0; tag < 2; ++tag) {
        ASSERT_TRUE(StoreReplay("", GameReplay(0, tag), kScores, nullptr, &path, &error)) << path;
    }
    std::string reason;
    EXPECT_EQ(ReadFileBytes(taken.c_str()), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    const std::set<std::string> names = Stored();
    EXPECT_EQ(names.size(), 3u);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Replay read;
        const std::string name = ReplayFileName(GameReplay(0, 0), attempt);
        ASSERT_TRUE(ReadReplayFile(std::string(kReplayFolder) + "/" + name, &read, &reason))
            << name << ": " << reason;
        EXPECT_EQ(read.marks.back().record[0], attempt - 1);
    }
}

// Only a score file read whole says which replays are behind its rows: while it cannot be
// read, every replay stays.
TEST_F(ReplayStoreTest, NothingIsRemovedWhileTheScoreFileCannotBeRead) {
    // A directory in the score file's place exists but cannot be read as a file.
    fs::create_directory(kScores);
    ASSERT_TRUE(StoreGames(kRecentReplays + 5, nullptr));
    EXPECT_EQ(Stored().size(), kRecentReplays + 5);
    fs::remove(kScores);
    // With nothing at that path any more, removal resumes, and this single store clears the whole
    // backlog down to the limit.
    ASSERT_TRUE(StoreGames(1, nullptr));
    EXPECT_EQ(Stored().size(), kRecentReplays);
}

TEST_F(ReplayStoreTest, ReadsNeitherDevicesNorHugeFiles) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // /dev/zero never reaches an end, so it is refused for its type, before the size limit
    // matters.
    EXPECT_FALSE(ReadSmallFile("/dev/zero", 16, &bytes, &reason));
    EXPECT_EQ(reason, "not a regular file");
    WriteFileBytes("big", std::vector<uint8_t>(100, 7));
    EXPECT_FALSE(ReadSmallFile("big", 16, &bytes, &reason));
    EXPECT_EQ(reason, "larger than 16 bytes");
    // Neither refusal leaves partial bytes for the caller to mistake for content.
    EXPECT_TRUE(bytes.empty());
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and saving the high-score file in the current directory: the round trip, every
// damaged form, and saves that fail half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lemmings/score_tables.h"
#include "pc/host_api/host_files.h"
#include "tests/support/score_fixture.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Saves and loads the high-score file in a scratch directory and compares the bytes on disk with
// an image built in memory. SampleImage supplies recognisable contents, and Save and Load each run
// the real call inside a test program of its own. Most tests save a good file, disturb the file or
// its surroundings, then check three things: what a load returns, what is left in the directory
// and what was written to standard error. A load that starts from SampleImage shows that the
// defaults really were put in place.
ScoreFile SampleImage() {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.mode = 1;
    image.level = 7;
    image.height = 12;
    std::strcpy(image.playerName, "Player One");
    image.tables[0].rows[0] = ScoreRow("Kim", 512000, 9, 40);
    image.tables[0].rows[1] = ScoreRow("Lee", -15000, 0, 3);
    image.tables[1].rows[0] = ScoreRow("Max", 354493, 2, 80);
    // The largest score and the largest 16-bit counts make a field that is cut short show up in
    // the round trip.
    image.tables[2].rows[4] = ScoreRow("Ola", 2147483647, 65535, 65535);
    return image;
}

std::vector<uint8_t> Encoded(const ScoreFile& image) {
    std::vector<uint8_t> bytes(kScoreFileSize);
    EncodeScoreFile(image, bytes.data());
    return bytes;
}

// Comparing the encoded bytes covers each field the file holds, the checksum included, without
// listing them here.
bool IsDefault(const ScoreFile& image) {
    ScoreFile defaults;
    SetDefaultScoreFile(defaults);
    return Encoded(image) == Encoded(defaults);
}

// The DOS services belong to a running program: each test's body runs as one.
void InMachine(const std::function<void()>& body) {
    // The body returns nothing, so 0 stands for having reached its end; another result fails the
    // test.
    EXPECT_EQ(RunTestProgram([&body] {
                  body();
                  return 0;
              }),
              0);
}

// SaveScoreFile writes the checksum into the image it is given. Working on a copy lets callers
// pass a const image and leaves theirs with its old checksum.
void Save(const ScoreFile& image) {
    InMachine([&] {
        ScoreFile copy = image;
        SaveScoreFile(copy);
    });
}

// The image passed in is what the program holds before loading, so a load that changes nothing
// returns it as it was.
ScoreFile Load(const ScoreFile& before) {
    ScoreFile loaded = before;
    InMachine([&] { LoadScoreFile(loaded); });
    return loaded;
}

// How many files the current directory holds.
size_t FolderEntries() {
    return FilesBesideLocks(".");
}

// Each test runs in a directory of its own, which is the program's current directory.
using ScoreFileTest = TestDirectory;

}  // namespace

TEST_F(ScoreFileTest, SaveWritesTheImageByteForByteAndLoadReadsItBack) {
    ScoreFile image = SampleImage();
    // Called directly rather than through Save, because the checksum written back into the image
    // is checked below.
    InMachine([&] { SaveScoreFile(image); });
    const std::vector<uint8_t> file = ReadFileBytes(kScoreFileName);
    // 47 bytes of header and three tables of 260 make 827. A shorter file must stop the test here,
    // since FileChecksum reads the full length.
    ASSERT_EQ(file.size(), 827u);
    EXPECT_EQ(file, SealedScoreFile(SampleImage()));
    EXPECT_EQ(image.checksum, FileChecksum(file.data()));
    EXPECT_EQ(FolderEntries(), 1u) << "the new file was left beside the saved one";

    ScoreFile loaded = Load(ScoreFile{});
    EXPECT_EQ(Encoded(loaded), file);
    EXPECT_STREQ(loaded.tables[0].rows[0].name, "Kim");
    EXPECT_EQ(ReadScore(loaded.tables[2].rows[4]), 2147483647);
}

TEST_F(ScoreFileTest, SavingAgainReplacesTheFile) {
    ScoreFile image = SampleImage();
    Save(image);
    image.tables[0].rows[0] = ScoreRow("New", 1, 0, 0);
    image.mode = 2;
    Save(image);
    const ScoreFile loaded = Load(ScoreFile{});
    EXPECT_STREQ(loaded.tables[0].rows[0].name, "New");
    EXPECT_EQ(loaded.mode, 2);
    // A save that added to the old file instead of replacing it would show up in the size.
    EXPECT_EQ(ReadFileBytes(kScoreFileName).size(), 827u);
}

TEST_F(ScoreFileTest, AMissingFileGivesTheDefaults) {
    const ScoreFile loaded = Load(SampleImage());
    EXPECT_TRUE(IsDefault(loaded));
    EXPECT_EQ(loaded.mode, 0);
    EXPECT_EQ(loaded.playerName[0], 0);
    for (const ScoreTable& table : loaded.tables) {
        for (const ScoreEntry& row : table.rows) {
            EXPECT_EQ(row.score, 0);
            // The check value of a zero score is not zero, so a row of plain zero bytes would not
            // be a valid empty row.
            EXPECT_EQ(row.check, ScoreCheckValue(0));
        }
    }
}

TEST_F(ScoreFileTest, DamagedFilesGiveTheDefaults) {
    // Each case damages a fresh copy of this. Cases that call SealScoreFile afterwards have a
    // correct checksum again, so the load has to refuse them for the damaged field itself.
    const std::vector<uint8_t> good = SealedScoreFile(SampleImage());
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"826 bytes", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"checksum broken", [](std::vector<uint8_t>& b) { b[kFileChecksumOffset] ^= 1; }},
        {"a byte changed", [](std::vector<uint8_t>& b) { b[3] = 'Q'; }},
        {"Kill row 0 check broken, checksum resealed",
         [](std::vector<uint8_t>& b) {
             // Table 0 starts at 47 and a row's score at 40, so this turns 512000 into 512001
             // while the check value stays.
             b[47 + 40] ^= 1;
             SealScoreFile(b);
         }},
        {"Task row 4 check broken, checksum resealed",
         [](std::vector<uint8_t>& b) {
             // Table 2 is 520 bytes in, its row 4 another 208, and the check value is 44 bytes
             // into the row.
             b[47 + 520 + 208 + 44] ^= 0x80;
             SealScoreFile(b);
         }},
        {"mode 3",
         [](std::vector<uint8_t>& b) {
             // One above the largest accepted value, as are level 10 and height 24 below.
             b[0] = 3;
             SealScoreFile(b);
         }},
        {"level 10",
         [](std::vector<uint8_t>& b) {
             b[1] = 10;
             SealScoreFile(b);
         }},
        {"height 24",
         [](std::vector<uint8_t>& b) {
             b[2] = 24;
             SealScoreFile(b);
         }},
        {"player name without NUL",
         [](std::vector<uint8_t>& b) {
             // Fills the 40-byte name up to the checksum at offset 43 and leaves no room for the
             // ending NUL.
             std::memset(b.data() + 3, 'N', 40);
             SealScoreFile(b);
         }},
        {"row name without NUL",
         [](std::vector<uint8_t>& b) {
             // Row 1 of table 1: 260 bytes skip the first table and 52 the first row. The score
             // behind the name is untouched.
             std::memset(b.data() + 47 + 260 + 52, 'R', 40);
             SealScoreFile(b);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteFileBytes(kScoreFileName, bytes);
        EXPECT_TRUE(IsDefault(Load(SampleImage()))) << c.name;
    }
    // The untouched file loads, so the cases above fail for their damage alone.
    WriteFileBytes(kScoreFileName, good);
    EXPECT_EQ(Encoded(Load(ScoreFile{})), good);
}

TEST_F(ScoreFileTest, ASaveThatFailsLeavesTheOldFileWholeAndTellsThePlayer) {
    Save(SampleImage());
    const std::vector<uint8_t> before = ReadFileBytes(kScoreFileName);
    ScoreFile changed = SampleImage();
    changed.tables[0].rows[0] = ScoreRow("Lost", 1, 0, 0);
    struct Case {
        const char* name;
        // The undo step has to run before the directory is checked, since the first arrangement
        // leaves two entries where one is expected.
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* reason;
    };
    // A link to a file whose name leaves no room for the longer name of a new file beside it.
    const std::string long_name(254, 'k');
    // A file cannot grow past the limit (the signal that sends is ignored); the captured
    // standard error stays below it.
    const rlimit unlimited = [] {
        // Read before a case lowers the limit, so that the undo step can put the same values back.
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        return limit;
    }();
    const Case cases[] = {
        {"no new file can be made",
         [&] {
             fs::rename(kScoreFileName, long_name);
             fs::create_symlink(long_name, kScoreFileName);
         },
         [&] {
             fs::remove(kScoreFileName);
             fs::rename(long_name, kScoreFileName);
         },
         "File name too long"},
        {"the file system is full",
         [&] {
             // By default this signal ends the process. When it is ignored, the write fails with
             // an error instead, and the save can report it.
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit = unlimited;
             // Half of 827 is 413, so the new file runs out of room part of the way through. Only
             // the soft limit is lowered; an ordinary process may raise that again up to the hard
             // limit.
             limit.rlim_cur = kScoreFileSize / 2;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &unlimited); }, "File too large"},
    };
    for (const Case& c : cases) {
        c.arrange();
        testing::internal::CaptureStderr();
        Save(changed);
        const std::string told = testing::internal::GetCapturedStderr();
        c.undo();
        EXPECT_EQ(ReadFileBytes(kScoreFileName), before) << c.name;
        EXPECT_EQ(FolderEntries(), 1u) << c.name;
        EXPECT_NE(told.find("KWADOX2.HST not saved: "), std::string::npos) << c.name << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << c.name << told;
        // The first newline must also be the last character, so exactly one line was written. The
        // two searches above already require some text.
        EXPECT_EQ(told.find('\n'), told.size() - 1) << c.name << ": told more than once";
    }
    EXPECT_STREQ(Load(ScoreFile{}).tables[0].rows[0].name, "Kim");
}

// A new file under the name this process would use may be left by a crash, or be written now
// by a process of the same id in another namespace: it is neither used nor removed.
TEST_F(ScoreFileTest, ANewFileUnderOurNameIsIgnoredAndLeftAlone) {
    Save(SampleImage());
    std::vector<uint8_t> half = SealedScoreFile(SampleImage());
    // Too short to load, so reading this file in place of the saved one would give the defaults
    // and not Kim.
    half.resize(300);
    const std::string temp = ReplacementPath(kScoreFileName, 0);
    WriteFileBytes(temp.c_str(), half);

    ScoreFile loaded = Load(ScoreFile{});
    EXPECT_STREQ(loaded.tables[0].rows[0].name, "Kim");

    loaded.tables[0].rows[0] = ScoreRow("Next", 7, 0, 0);
    Save(loaded);
    // The leftover keeps its bytes although the save succeeds, so the new contents must have been
    // written under a different name.
    EXPECT_EQ(ReadFileBytes(temp.c_str()), half);
    EXPECT_EQ(FolderEntries(), 2u);
    EXPECT_STREQ(Load(ScoreFile{}).tables[0].rows[0].name, "Next");
}

TEST_F(ScoreFileTest, PlantedLinksWhereTheNewFileGoesAreNotFollowed) {
    const std::vector<uint8_t> victim = {'m', 'i', 'n', 'e'};
    WriteFileBytes("victim", victim);
    fs::create_symlink("victim", "KWADOX2.NEW");
    fs::create_symlink("victim", ReplacementPath(kScoreFileName, 0));
    Save(SampleImage());
    // Writing through either link would have replaced these four bytes.
    EXPECT_EQ(ReadFileBytes("victim"), victim);
    EXPECT_TRUE(fs::is_symlink("KWADOX2.NEW"));
    EXPECT_TRUE(fs::is_symlink(ReplacementPath(kScoreFileName, 0)));
    EXPECT_EQ(ReadFileBytes(kScoreFileName), SealedScoreFile(SampleImage()));
    // The saved file, the victim and the two links.
    EXPECT_EQ(FolderEntries(), 4u) << "the new file was left beside the saved one";
}

TEST_F(ScoreFileTest, ALinkedFileIsSavedAtItsTargetAndStaysALink) {
    fs::create_directories("synced/scores");
    Save(SampleImage());
    fs::rename(kScoreFileName, "synced/scores/kwadox2.hst");
    fs::create_symlink("synced/scores/kwadox2.hst", kScoreFileName);

    ScoreFile changed = Load(ScoreFile{});
    EXPECT_STREQ(changed.tables[0].rows[0].name, "Kim");
    changed.tables[0].rows[0] = ScoreRow("Linked", 99, 0, 0);
    Save(changed);
    // Putting the new file over the link's own name would leave a regular file here and the old
    // scores at the target.
    EXPECT_TRUE(fs::is_symlink(kScoreFileName));
    // Save worked on a copy, so the checksum in changed is out of date; SealedScoreFile works out
    // the one the file must hold.
    EXPECT_EQ(ReadFileBytes("synced/scores/kwadox2.hst"), SealedScoreFile(changed));
    EXPECT_EQ(FilesBesideLocks("synced/scores"), 1u);
}

TEST_F(ScoreFileTest, AFileThatIsNotARegularFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::file_type type;
    };
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a load
    // that did not look at the file type first could hang here.
    const Case cases[] = {
        {"FIFO", [] { mkfifo(kScoreFileName, 0644); }, fs::file_type::fifo},
        {"directory", [] { fs::create_directory(kScoreFileName); }, fs::file_type::directory},
        {"link to a device", [] { fs::create_symlink("/dev/zero", kScoreFileName); },
         fs::file_type::character},
    };
    for (const Case& c : cases) {
        c.make();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(IsDefault(Load(SampleImage()))) << c.name;
        Save(SampleImage());
        const std::string told = testing::internal::GetCapturedStderr();
        // The status call follows links, so the link to the device reports the device's type.
        EXPECT_EQ(fs::status(kScoreFileName).type(), c.type) << c.name;
        EXPECT_NE(told.find("cannot read KWADOX2.HST: not a regular file"), std::string::npos)
            << c.name << told;
        EXPECT_NE(told.find("KWADOX2.HST not saved: not a regular file"), std::string::npos)
            << c.name << told;
        // Frees the name for the next case. For the link, this removes the link and not the
        // device.
        fs::remove(kScoreFileName);
    }
}

TEST_F(ScoreFileTest, AnUnreadableFileKeepsItsResults) {
    // Permission bits do not stop the superuser, so the load would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file (a script test runs this "
                        "as another user)";
    Save(SampleImage());
    fs::permissions(kScoreFileName, fs::perms::none);
    testing::internal::CaptureStderr();
    ScoreFile loaded = Load(SampleImage());
    EXPECT_TRUE(IsDefault(loaded));
    loaded.tables[0].rows[0] = ScoreRow("Lost", 1, 0, 0);
    // The program now holds defaults plus one new row. Writing them would wipe out results it
    // could not read, so the save must refuse.
    Save(loaded);
    const std::string told = testing::internal::GetCapturedStderr();
    // Access has to be restored before the test itself can read the file.
    fs::permissions(kScoreFileName, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFileBytes(kScoreFileName), SealedScoreFile(SampleImage()));
    EXPECT_NE(told.find("KWADOX2.HST not saved: Permission denied"), std::string::npos) << told;
}

TEST_F(ScoreFileTest, ASaveIntoADeletedFolderIsReported) {
    const fs::path folder = fs::current_path() / "gone";
    fs::create_directory(folder);
    fs::current_path(folder);
    // A process may stay in a directory that has been removed, but no file can be created there
    // any more.
    fs::remove(folder);
    testing::internal::CaptureStderr();
    Save(SampleImage());
    const std::string told = testing::internal::GetCapturedStderr();
    // Leaves the removed directory before the test ends, so that relative paths work again.
    fs::current_path(directory_);
    EXPECT_NE(told.find("KWADOX2.HST not saved: No such file or directory"), std::string::npos)
        << told;
}

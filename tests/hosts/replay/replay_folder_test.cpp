// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/replay/replay.h"
#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

// Each test makes its replay folders under a TMPDIR of its own.
class ReplayFolderTest : public TestDirectory {
  protected:
    // The base set-up has to run first: the relative "tmp" made here must be the same folder as
    // directory_ / "tmp", which TMPDIR then names.
    void SetUp() override {
        TestDirectory::SetUp();
        const char* old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        // Copied into a string, since the setenv below may invalidate the pointer that getenv
        // returned.
        if (had_tmpdir_) old_tmpdir_ = old;
        fs::create_directory("tmp");
        setenv("TMPDIR", (directory_ / "tmp").c_str(), 1);
    }
    // A TMPDIR that was unset is unset again, not set to an empty string, so later tests see the
    // environment as it was.
    void TearDown() override {
        if (had_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        TestDirectory::TearDown();
    }

  private:
    bool had_tmpdir_ = false;
    std::string old_tmpdir_;
};

Replay WithScoreFile() {
    Replay replay;
    replay.score_file_present = true;
    replay.score_file = {1, 2, 3};
    return replay;
}

size_t FoldersIn(const fs::path& root) {
    return size_t(std::distance(fs::directory_iterator(root), fs::directory_iterator()));
}

TEST_F(ReplayFolderTest, EverySignalThatEndsTheProgramRemovesTheFolder) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string folder;
            std::string reason;
            const bool made = MakeReplayFolder(WithScoreFile(), "SCORES", &folder, &reason);
            const char answer = made ? 'y' : 'n';
            // The byte tells the parent that MakeReplayFolder has returned. _exit leaves without
            // running the exit handlers copied from the test process.
            if (write(ready[1], &answer, 1) != 1) _exit(3);
            // pause returns only after a signal handler has returned, so a child that survives the
            // signal ends with code 4 and fails the WIFSIGNALED check.
            pause();
            _exit(4);
        }
        // With the parent's copy of the write end closed, a child that dies early gives read an
        // end of file instead of blocking it for good.
        close(ready[1]);
        char answer = 0;
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        EXPECT_EQ(answer, 'y');
        EXPECT_EQ(FoldersIn("tmp"), 1u);
        kill(child, number);
        int status = 0;
        // Waiting for the child's end comes before the second count, so its clean-up cannot still
        // be under way.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << number;
        EXPECT_EQ(FoldersIn("tmp"), 0u) << "left behind on signal " << number;
    }
}

// A folder a killed run left is removed at the next run's start; one in use stays.
TEST_F(ReplayFolderTest, AStaleFolderIsRemovedAndOneInUseKept) {
    fs::create_directories("tmp/kwadox2-replay-stale1");
    WriteFileBytes("tmp/kwadox2-replay-stale1/SCORES", {1});
    fs::create_directories("tmp/kwadox2-replay-inuse1");
    // A flock lock belongs to this one open of the folder, so another open in the same process
    // still finds it locked. The descriptor must stay open until the checks are done.
    const int in_use = open("tmp/kwadox2-replay-inuse1", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(in_use, LOCK_EX), 0);
    std::string folder;
    std::string reason;
    ASSERT_TRUE(MakeReplayFolder(WithScoreFile(), "SCORES", &folder, &reason)) << reason;
    EXPECT_FALSE(fs::exists("tmp/kwadox2-replay-stale1"));
    EXPECT_TRUE(fs::exists("tmp/kwadox2-replay-inuse1"));
    EXPECT_EQ(ReadFileBytes((folder + "/SCORES").c_str()), (std::vector<uint8_t>{1, 2, 3}));
    RemoveReplayFolder(folder);
    EXPECT_FALSE(fs::exists(folder));
    close(in_use);
}

TEST_F(ReplayFolderTest, AnUnusableTmpdirFallsBackToTmp) {
    setenv("TMPDIR", (directory_ / "missing").c_str(), 1);
    std::string folder;
    std::string reason;
    ASSERT_TRUE(MakeReplayFolder(WithScoreFile(), "SCORES", &folder, &reason)) << reason;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(folder.rfind("/tmp/kwadox2-replay-", 0), 0u) << folder;
    RemoveReplayFolder(folder);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace

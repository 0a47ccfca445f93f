// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS's files in the host's folder: where a chain of symbolic links ends, and new files
// that replace their target whole.
#include "pc/host_api/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_directory.h"

namespace fs = std::filesystem;

namespace {

using HostFiles = TestDirectory;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteText(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST_F(HostFiles, ALinkChainEndsWhereTheKernelWouldFollowIt) {
    fs::create_directories("sub");
    fs::create_directories("other");
    fs::create_directories("saved");
    WriteFileBytes("other/file", Bytes("x"));
    fs::create_symlink("sub/first", "relative");
    fs::create_symlink("../other/file", "sub/first");  // relative to the link's own folder
    fs::create_symlink(fs::absolute("other/file"), "absolute");
    fs::create_symlink("saved/none", "dangling");
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    struct Case {
        const char* path;
        const char* end;  // nullptr: no end, ELOOP
    };
    const Case cases[] = {
        {"other/file", "other/file"}, {"relative", "other/file"}, {"absolute", "other/file"},
        {"dangling", "saved/none"},   {"loop-a", nullptr},
    };
    for (const Case& c : cases) {
        std::string target;
        int error = 0;
        const bool resolved = ResolveLinks(AT_FDCWD, c.path, &target, &error);
        if (c.end == nullptr) {
            EXPECT_FALSE(resolved) << c.path;
            EXPECT_EQ(error, ELOOP) << c.path;
            continue;
        }
        ASSERT_TRUE(resolved) << c.path << ": " << std::strerror(error);
        EXPECT_EQ(fs::weakly_canonical(target), fs::weakly_canonical(c.end))
            << c.path << " ended at " << target;
    }
}

TEST_F(HostFiles, ADanglingLinksTargetIsMadeAndTheLinkStays) {
    fs::create_directories("saved");
    fs::create_symlink("saved/scores", "LINK.HST");
    HostReplacement replacement;
    int error = 0;
    ASSERT_TRUE(BeginReplacement(AT_FDCWD, "LINK.HST", &replacement, &error))
        << std::strerror(error);
    WriteText(replacement.fd, "new");
    ASSERT_TRUE(FinishReplacement(&replacement, &error)) << std::strerror(error);
    EXPECT_TRUE(fs::is_symlink("LINK.HST"));
    EXPECT_EQ(ReadFileBytes("saved/scores"), Bytes("new"));
    EXPECT_EQ(std::distance(fs::directory_iterator("saved"), fs::directory_iterator()), 1);
}

// Two new files for one target at once, as two programs with the same process id (in two
// process namespaces, or on two machines sharing the folder) make them: each is written under
// a name of its own, and each takes the target's place whole.
TEST_F(HostFiles, NewFilesMadeAtOnceForOneTargetNeverShareAName) {
    WriteFileBytes("T.HST", Bytes("old"));
    HostReplacement first;
    HostReplacement second;
    int error = 0;
    ASSERT_TRUE(BeginReplacement(AT_FDCWD, "T.HST", &first, &error)) << std::strerror(error);
    ASSERT_TRUE(BeginReplacement(AT_FDCWD, "T.HST", &second, &error)) << std::strerror(error);
    EXPECT_NE(first.temp_path, second.temp_path);
    WriteText(first.fd, "first");
    WriteText(second.fd, "second");

    ASSERT_TRUE(FinishReplacement(&first, &error)) << std::strerror(error);
    EXPECT_EQ(ReadFileBytes("T.HST"), Bytes("first"));
    ASSERT_TRUE(FinishReplacement(&second, &error)) << std::strerror(error);
    EXPECT_EQ(ReadFileBytes("T.HST"), Bytes("second"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace

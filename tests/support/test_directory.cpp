// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/test_directory.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pc/host_api/host_files.h"

namespace fs = std::filesystem;

void TestDirectory::SetUp() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run at the same time apart, as in
    // kx-Suite-Name-1234.
    directory_ = fs::temp_directory_path() / (std::string("kx-") + info->test_suite_name() + "-" +
                                              info->name() + "-" + std::to_string(getpid()));
    // Process ids are reused, so a directory left by an earlier run may have this name; the test
    // must start with an empty one.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    previous_ = fs::current_path();
    fs::current_path(directory_);
}

void TestDirectory::TearDown() {
    // Leave the directory before deleting it, or the process would be left with a current
    // directory that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(directory_);
}

std::vector<uint8_t> ReadFileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t FilesBesideLocks(const fs::path& folder) {
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Drops the first character and the last five: a name of 12 characters keeps 6. The entry
        // is counted unless LockFilePath turns that remainder back into the same name; names of
        // six characters or fewer leave nothing and are counted.
        const std::string locked = name.size() > 6 ? name.substr(1, name.size() - 6) : "";
        count += (folder / LockFilePath(locked)).filename() != name || locked.empty();
    }
    return count;
}

void WriteFileBytes(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

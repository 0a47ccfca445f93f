// SPDX-License-Identifier: GPL-2.0-or-later
// Tests that read and write files, each in a directory of its own (tests run in parallel).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// Runs each test in a fresh directory under the system's temporary directory, named for the
// test and the process, and removes it afterwards. It is the current directory meanwhile,
// where the program under test reads and writes its files.
class TestDirectory : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path directory_;

  private:
    std::filesystem::path previous_;
};

// A whole file's bytes (none when it cannot be read).
std::vector<uint8_t> ReadFileBytes(const char* name);
// How many files `folder` holds besides the lock files the DOS keeps there.
size_t FilesBesideLocks(const std::filesystem::path& folder);
// Creates or replaces a file with `bytes`.
void WriteFileBytes(const char* name, const std::vector<uint8_t>& bytes);

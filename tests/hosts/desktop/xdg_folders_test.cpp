// SPDX-License-Identifier: GPL-2.0-or-later
// The XDG base folders and the folders made under them.
#include "hosts/desktop/xdg_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_directory.h"

namespace {

// Sets (or with null unsets) an environment variable for the length of a test.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied before the variable changes, because setenv and unsetenv may invalidate the text
        // getenv pointed to.
        if (had_) old_ = old;
        // Null and "" are different requests: the first removes the variable, the second leaves it
        // set but empty.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        // A variable that did not exist is removed again, not left behind as an empty one.
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    bool had_;
    std::string old_;
};

// Each value goes into both variables at once. Empty and relative values count as unset, and the
// folders then come from HOME.
TEST(XdgFolders, TheVariableWhenAbsoluteElseUnderHome) {
    struct Case {
        const char* value;
        const char* data;
        const char* config;
    };
    const Case cases[] = {
        {"/srv/xdg", "/srv/xdg", "/srv/xdg"},
        {nullptr, "/home/jana/.local/share", "/home/jana/.config"},
        {"", "/home/jana/.local/share", "/home/jana/.config"},
        {"relative/path", "/home/jana/.local/share", "/home/jana/.config"},
    };
    // Fixed for the whole loop, so that the fallback paths don't depend on who runs the test.
    ScopedVariable home("HOME", "/home/jana");
    for (const Case& c : cases) {
        ScopedVariable data("XDG_DATA_HOME", c.value);
        ScopedVariable config("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(XdgDataHome(), c.data) << (c.value ? c.value : "unset");
        EXPECT_EQ(XdgConfigHome(), c.config) << (c.value ? c.value : "unset");
    }
}

// A trailing slash is not doubled, and an empty base stays empty instead of turning into a folder
// relative to the current one.
TEST(XdgFolders, TheProgramsFolderUnderABase) {
    EXPECT_EQ(ProgramFolderUnder("/home/jana/.local/share"), "/home/jana/.local/share/kwadox2");
    EXPECT_EQ(ProgramFolderUnder("/srv/xdg/"), "/srv/xdg/kwadox2");
    EXPECT_EQ(ProgramFolderUnder(""), "");
}

using MadeFolders = TestDirectory;

// The doubled slash in the path must not get in the way, and the parents get mode 0700 just as the
// last folder does.
TEST_F(MadeFolders, MissingParentsAreMadeForTheOwnerOnly) {
    const std::string path = (directory_ / "home/.local//share/kwadox2").string();
    std::string error;
    ASSERT_TRUE(MakeFolders(path, &error)) << error;
    for (const char* folder : {"home", "home/.local", "home/.local/share/kwadox2"}) {
        struct stat status;
        ASSERT_EQ(stat((directory_ / folder).c_str(), &status), 0) << folder;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(MakeFolders(path, &error)) << "an existing folder is fine: " << error;
}

TEST_F(MadeFolders, AFileInTheWayIsReported) {
    WriteFileBytes("blocker", {1});
    std::string error;
    // The error has to name the part that stopped the work, "blocker", not the whole path that was
    // asked for.
    EXPECT_FALSE(MakeFolders((directory_ / "blocker/kwadox2").string(), &error));
    EXPECT_NE(error.find("blocker: Not a directory"), std::string::npos) << error;
    EXPECT_FALSE(IsFolder("blocker", &error));
    EXPECT_FALSE(IsFolder("nothing", &error));
    // The same string has held earlier errors by now; the exact comparison shows that each call
    // replaces the text rather than adding to it.
    EXPECT_EQ(error, "nothing: No such file or directory");
    EXPECT_TRUE(IsFolder(".", &error));
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/desktop/xdg_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/host_api/host_files.h"

namespace {

// Finds the player's folders from the environment, the user database and the user-dirs file, and
// creates folders and settings files. An empty string means that no usable folder was found; it
// passes from HomeFolder through BaseFolder and ProgramFolderUnder until MakeFolders turns it into
// an error. Nothing is cached, so a changed environment counts from the next call on.
constexpr mode_t kNewFolderMode = 0700;

// The user database is asked only when HOME is unset or relative. The path is copied into the
// returned string at once, since getpwuid's result may be overwritten by a later call.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return {};
}

std::string BaseFolder(const char* variable, const char* under_home) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    // A home of "/" is dropped before joining, giving "/.config" instead of "//.config".
    return (home == "/" ? std::string() : home) + under_home;
}

bool MakeOneFolder(const std::string& path, std::string* error) {
    // EEXIST counts as success so that a folder made earlier, or by another process just now, is
    // fine; IsFolder then rejects a file of that name.
    if (mkdir(path.c_str(), kNewFolderMode) == 0 || errno == EEXIST) return IsFolder(path, error);
    *error = path + ": " + std::strerror(errno);
    return false;
}

// A user-dirs file is a dozen short lines.
constexpr size_t kMaxUserDirsBytes = 16384;

// The value of `name` in the text of a user-dirs file (NAME="$HOME/path" or NAME="/path"),
// with $HOME put in; empty when it is not there or not absolute.
std::string UserDir(const std::string& text, const std::string& name, const std::string& home) {
    const std::string start = name + "=\"";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // An empty line already differs from `start`, so back() is never called on one.
        if (line.compare(0, start.size(), start) != 0 || line.back() != '"') continue;
        std::string value = line.substr(start.size(), line.size() - start.size() - 1);
        constexpr char kHome[] = "$HOME";
        constexpr size_t kHomeLength = sizeof(kHome) - 1;
        // With home "/home/player", the line XDG_PICTURES_DIR="$HOME/Pictures" gives
        // "/home/player/Pictures".
        if (value.compare(0, kHomeLength, kHome) == 0) {
            if (home.empty()) return {};
            value.replace(0, kHomeLength, home);
        }
        return value.size() > 1 && value[0] == '/' ? value : std::string();
    }
    return {};
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result is never empty.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string XdgDataHome() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string XdgConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string XdgPicturesDir() {
    const char* value = std::getenv("XDG_PICTURES_DIR");
    if (value != nullptr && value[0] == '/') return value;
    const std::string config = XdgConfigHome();
    if (config.empty()) return {};
    std::vector<uint8_t> bytes;
    int error = 0;
    if (!ReadWholeFile(AT_FDCWD, config + "/user-dirs.dirs", kMaxUserDirsBytes, &bytes, &error)) {
        return {};
    }
    return UserDir(std::string(bytes.begin(), bytes.end()), "XDG_PICTURES_DIR", HomeFolder());
}

std::string ProgramFolderUnder(const std::string& base) {
    if (base.empty()) return {};
    return (base.back() == '/' ? base : base + "/") + "kwadox2";
}

bool MakeFolders(const std::string& path, std::string* error) {
    if (path.empty()) {
        *error = "no folder given";
        return false;
    }
    // The search starts at 1 so that the root's slash yields no empty parent. For "/a//b" it makes
    // "/a", skips "/a/" because of its final slash, and the last line makes the whole path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (parent.back() != '/' && !MakeOneFolder(parent, error)) return false;
    }
    return MakeOneFolder(path, error);
}

bool IsFolder(const std::string& path, std::string* error) {
    struct stat status;
    // stat follows symbolic links, so a link to a folder passes as one.
    if (stat(path.c_str(), &status) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        *error = path + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

bool ReplaceSettingsFile(const std::string& path, const std::string& text, std::string* error) {
    if (!MakeFolders(FolderOf(path), error)) return false;
    int failure = 0;
    if (!ReplaceWholeFile(AT_FDCWD, path, std::vector<uint8_t>(text.begin(), text.end()),
                          &failure)) {
        *error = path + ": " + (failure == 0 ? "not a regular file" : std::strerror(failure));
        return false;
    }
    return true;
}

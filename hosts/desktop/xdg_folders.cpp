// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/desktop/xdg_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr mode_t kNewFolderMode = 0700;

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
    return (home == "/" ? std::string() : home) + under_home;
}

bool MakeOneFolder(const std::string& path, std::string* error) {
    if (mkdir(path.c_str(), kNewFolderMode) == 0 || errno == EEXIST) return IsFolder(path, error);
    *error = path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::string XdgDataHome() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string XdgConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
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
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (parent.back() != '/' && !MakeOneFolder(parent, error)) return false;
    }
    return MakeOneFolder(path, error);
}

bool IsFolder(const std::string& path, std::string* error) {
    struct stat status;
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

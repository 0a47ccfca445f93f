// SPDX-License-Identifier: GPL-2.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hosts/replay/replay.h"

namespace {

std::string TemporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] == '/' ? root : "/tmp";
}

bool WriteScoreFile(const Replay& replay, const std::string& name, const std::string& folder) {
    if (!replay.score_file_present) return true;
    const std::string path = InDosFolder(folder, name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < replay.score_file.size()) {
        const ssize_t put =
            write(fd, replay.score_file.data() + done, replay.score_file.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    return close(fd) == 0 && done == replay.score_file.size();
}

}  // namespace

std::string InDosFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

bool MakeReplayFolder(const Replay& replay, const std::string& score_file_name, std::string* folder,
                      std::string* reason) {
    std::string pattern = TemporaryRoot() + "/kwadox2-replay-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        *reason = "cannot make a folder for the replay: " + std::string(std::strerror(errno));
        return false;
    }
    *folder = pattern;
    if (!WriteScoreFile(replay, score_file_name, *folder)) {
        *reason = "cannot prepare the replay's folder: " + std::string(std::strerror(errno));
        RemoveReplayFolder(*folder);
        return false;
    }
    return true;
}

// The program writes only plain 8.3 names into its folder: no subfolders to walk.
void RemoveReplayFolder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir != nullptr) {
        const int fd = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                unlinkat(fd, entry->d_name, 0);
            }
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

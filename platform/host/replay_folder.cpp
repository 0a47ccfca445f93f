/*
 * Gives a replay a temporary current directory and later undoes that. Entering records the new
 * folder and a descriptor of the old directory in two globals, which leaving uses and resets. The
 * globals hold one replay at a time, so each successful entry must be left before the next.
 */
#include "platform/host/replay_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kScoreFileName[] = "KWADOX2.HST";

std::string g_folder;
int g_previous = -1;

// Falls back to /tmp when TMPDIR is unset, empty or relative. An absolute path still names the
// same folder after chdir.
std::string TemporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] == '/' ? root : "/tmp";
}

bool WriteScoreFile(const Replay& replay) {
    if (!replay.score_file_present) return true;
    // The name is relative, so the chdir into the new folder must come first. O_EXCL refuses a
    // file that already exists.
    const int fd = open(kScoreFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < replay.score_file.size()) {
        const ssize_t put =
            write(fd, replay.score_file.data() + done, replay.score_file.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    // close comes first in the test so that the descriptor is released even after a short write.
    return close(fd) == 0 && done == replay.score_file.size();
}

// The program writes only plain 8.3 names into its folder: no subfolders to walk.
void RemoveFolder() {
    DIR* dir = opendir(g_folder.c_str());
    if (dir != nullptr) {
        const int fd = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                // Goes through the directory's descriptor, so it does not depend on the current
                // directory.
                unlinkat(fd, entry->d_name, 0);
            }
        }
        closedir(dir);
    }
    rmdir(g_folder.c_str());
    g_folder.clear();
}

}  // namespace

bool EnterReplayFolder(const Replay& replay, std::string* reason) {
    std::string pattern = TemporaryRoot() + "/kwadox2-replay-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        *reason = "cannot make a folder for the replay: " + std::string(std::strerror(errno));
        return false;
    }
    // Recorded before the steps that can fail, so that LeaveReplayFolder can remove the folder
    // after any of them.
    g_folder = pattern;
    g_previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_previous < 0 || chdir(g_folder.c_str()) != 0 || !WriteScoreFile(replay)) {
        *reason = "cannot prepare the replay's folder: " + std::string(std::strerror(errno));
        LeaveReplayFolder();
        return false;
    }
    return true;
}

// Copes with a half-finished entry, and a second call does nothing, as both globals are reset.
void LeaveReplayFolder() {
    if (g_previous >= 0) {
        // Without the way back there is nothing better to do than to stay.
        const bool back = fchdir(g_previous) == 0;
        static_cast<void>(back);
        close(g_previous);
        g_previous = -1;
    }
    if (!g_folder.empty()) RemoveFolder();
}

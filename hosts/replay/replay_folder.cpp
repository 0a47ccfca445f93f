// SPDX-License-Identifier: GPL-2.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/replay/replay.h"

namespace {

constexpr char kFolderPrefix[] = "kwadox2-replay-";
constexpr int kFolderAttempts = 10;
// The signals that end a program by default: each removes the replay's folder first.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// The replay's folder while it exists: its path, and its listing, whose descriptor holds an
// advisory lock that tells a later run the folder is in use. Read by the signal handler.
char g_path[4096];
DIR* g_listing = nullptr;
bool g_handling[sizeof kEndingSignals / sizeof kEndingSignals[0]] = {};

// Empties the folder of its listing and removes it. Only calls a signal handler may make
// (readdir of a listing no one else reads takes no lock another thread holds).
void RemoveListedFolder(DIR* listing, const char* path) {
    rewinddir(listing);
    const int fd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            unlinkat(fd, entry->d_name, 0);
        }
    }
    rmdir(path);
}

void RemoveOnSignal(int number) {
    if (g_listing != nullptr) RemoveListedFolder(g_listing, g_path);
    signal(number, SIG_DFL);
    raise(number);
}

// Signals the program leaves at their default (ending it) remove the folder first.
void HandleEndingSignals(bool handle) {
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
        struct sigaction action = {};
        if (handle) {
            sigaction(kEndingSignals[i], nullptr, &action);
            g_handling[i] = action.sa_handler == SIG_DFL;
            if (!g_handling[i]) continue;
            action.sa_handler = RemoveOnSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0;
            sigaction(kEndingSignals[i], &action, nullptr);
        } else if (g_handling[i]) {
            action.sa_handler = SIG_DFL;
            sigaction(kEndingSignals[i], &action, nullptr);
            g_handling[i] = false;
        }
    }
}

// The folder's listing, locked; null (the folder is not ours to use) when the lock is held.
DIR* LockedListing(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* listing = flock(fd, LOCK_EX | LOCK_NB) == 0 ? fdopendir(fd) : nullptr;
    if (listing == nullptr) close(fd);
    return listing;
}

// Removes the folders of this user's earlier runs that were killed: those no run holds the
// lock of.
void RemoveStaleFolders(const std::string& root) {
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) return;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        struct stat status;
        if (std::strncmp(entry->d_name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0 ||
            fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != getuid()) {
            continue;
        }
        if (DIR* stale = LockedListing(fd, entry->d_name)) {
            RemoveListedFolder(stale, (root + "/" + entry->d_name).c_str());
            closedir(stale);
        }
    }
    closedir(dir);
}

// A new folder under `root`, locked from the start; false with errno.
bool MakeLockedFolder(const std::string& root, std::string* folder, DIR** listing) {
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        std::string pattern = root + "/" + kFolderPrefix + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        *listing = LockedListing(AT_FDCWD, pattern.c_str());
        if (*listing != nullptr) {
            *folder = pattern;
            return true;
        }
        // Another run's clean-up took it for a stale one between the two steps: it removes it,
        // or has removed it already.
        if (errno != EWOULDBLOCK && errno != ENOENT) return false;
    }
    return false;
}

// The folders a replay may run in: $TMPDIR, and /tmp when that is unusable.
std::vector<std::string> TemporaryRoots() {
    std::vector<std::string> roots;
    const char* root = std::getenv("TMPDIR");
    if (root != nullptr && root[0] == '/' && std::strcmp(root, "/tmp") != 0) roots.push_back(root);
    roots.push_back("/tmp");
    return roots;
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
    DIR* listing = nullptr;
    std::string tried;
    for (const std::string& root : TemporaryRoots()) {
        RemoveStaleFolders(root);
        if (MakeLockedFolder(root, folder, &listing)) break;
        tried += (tried.empty() ? "" : ", nor in ") + root + " (" + std::strerror(errno) + ")";
    }
    if (listing == nullptr) {
        *reason = "cannot make a folder for the replay in " + tried;
        return false;
    }
    if (g_listing == nullptr && folder->size() < sizeof g_path) {
        std::memcpy(g_path, folder->c_str(), folder->size() + 1);
        g_listing = listing;
        HandleEndingSignals(true);
    }
    if (!WriteScoreFile(replay, score_file_name, *folder)) {
        *reason = "cannot prepare the replay's folder: " + std::string(std::strerror(errno));
        if (listing != g_listing) closedir(listing);
        RemoveReplayFolder(*folder);
        return false;
    }
    if (listing != g_listing) closedir(listing);
    return true;
}

// The program writes only plain 8.3 names (and its lock and new files beside them) into its
// folder: no subfolders to walk.
void RemoveReplayFolder(const std::string& folder) {
    if (g_listing != nullptr && folder == g_path) {
        HandleEndingSignals(false);
        RemoveListedFolder(g_listing, g_path);
        closedir(g_listing);
        g_listing = nullptr;
        return;
    }
    if (DIR* listing = opendir(folder.c_str())) {
        RemoveListedFolder(listing, folder.c_str());
        closedir(listing);
    }
}

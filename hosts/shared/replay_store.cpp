/*
 * Stores each game's replay as its own file and reads replays back. Storing encodes the replay
 * into a hidden temporary file, flushes it, renames it to its final name and only then thins out
 * the older files. That thinning relies on the names: they start with a fixed-width UTC stamp, so
 * sorting them as text puts the oldest run first. Reading goes through a size-limited loader
 * before decoding.
 */
#include "hosts/shared/replay_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hosts/shared/replay_folder.h"
#include "pc/dos.h"

namespace {

// write may take only part of the buffer, so the loop resumes at `done`; a result of 0 counts as
// failure, which keeps it from spinning.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> StoredReplays(const std::string& replays) {
    std::vector<std::string> names;
    DIR* dir = opendir(replays.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The leading dot check also skips the ".new-" temporaries of StoreReplay.
        if (name[0] != '.' && EndsWith(name, kReplayExtension)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveOldReplays(const std::string& replays, bool (*kept)(const Replay& replay)) {
    const std::vector<std::string> names = StoredReplays(replays);
    if (names.size() <= kRecentReplays) return;
    // With 23 names, i runs from 0 to 2: the three oldest are candidates and the last 20 are not
    // even opened.
    for (size_t i = 0; i + kRecentReplays < names.size(); ++i) {
        const std::string path = replays + "/" + names[i];
        Replay replay;
        std::string reason;
        // A file this program cannot read (another format, or no replay) is not its to remove.
        if (!ReadReplayFile(path, &replay, &reason) || (kept && kept(replay))) continue;
        unlink(path.c_str());
    }
}

}  // namespace

bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* reason) {
    bytes->clear();
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the fstat below then
    // refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *reason = "not a regular file";
        return false;
    }
    uint8_t chunk[64 * 1024];
    while (bytes->size() <= limit) {
        // Reading one byte past the limit lets a caller tell a too long file from one that just
        // fits. With limit 100000, full reads take 65536 and then 34465 bytes, and the loop ends
        // at 100001.
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes->size());
        const ssize_t got = read(fd, chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0) break;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    close(fd);
    return true;
}

bool ReadReplayFile(const std::string& path, Replay* replay, std::string* reason) {
    std::vector<uint8_t> bytes;
    return ReadSmallFile(path, kMaxReplayBytes, &bytes, reason) &&
           DecodeReplay(bytes.data(), bytes.size(), replay, reason);
}

std::string ReplayFileName(const Replay& replay) {
    size_t games = 0;
    // Each comparison adds 0 or 1, so a run with two game-end marks gives "-game002".
    for (const ReplayMark& mark : replay.marks) games += mark.mark == kMarkGameEnd;
    const time_t seconds = static_cast<time_t>(replay.recorded);
    tm parts = {};
    char start[32] = "00000000-000000";
    if (gmtime_r(&seconds, &parts)) std::strftime(start, sizeof start, "%Y%m%d-%H%M%S", &parts);
    char name[64];
    std::snprintf(name, sizeof name, "%s-game%03zu%s", start, games, kReplayExtension);
    return name;
}

bool StoreReplay(const std::string& dos_folder, const Replay& replay,
                 bool (*kept)(const Replay& replay), std::string* reason) {
    const std::string replays = InDosFolder(dos_folder, kReplayFolder);
    if (mkdir(replays.c_str(), 0755) != 0 && errno != EEXIST) {
        *reason = "cannot make " + replays + ": " + std::strerror(errno);
        return false;
    }
    std::string temporary = replays + "/.new-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *reason = "cannot write in " + replays + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, EncodeReplay(replay)) && fsync(fd) == 0;
    const std::string path = replays + "/" + ReplayFileName(replay);
    // close comes first so that the descriptor is released even after a failed write; rename runs
    // only when everything before it succeeded, and replaces a file of the same name in one step.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        *reason = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The new file already has its final name here, so it counts among the recent ones.
    RemoveOldReplays(replays, kept);
    return true;
}

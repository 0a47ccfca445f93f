// SPDX-License-Identifier: GPL-2.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hosts/replay/replay.h"
#include "pc/dos.h"
#include "pc/host_api/host_files.h"

namespace {

// Stores replays as files in a subfolder of the DOS folder and reads them back. StoreReplay
// creates the subfolder, writes the encoded replay under a name made from its UTC time, and only
// then prunes older ones. Pruning relies on names sorting by time, and on the caller's callback to
// tell which replays to spare.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> StoredReplays(const std::string& replays) {
    std::vector<std::string> names;
    DIR* dir = opendir(replays.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && EndsWith(name, kReplayExtension)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// How many names a replay tries when others of the same second are taken.
constexpr int kReplayNames = 100;

// A null `kept` spares no readable replay.
void RemoveOldReplays(const std::string& replays, const std::vector<uint8_t>& score_file,
                      ReplayKept kept) {
    const std::vector<std::string> names = StoredReplays(replays);
    if (names.size() <= kRecentReplays) return;
    // With kRecentReplays + 3 names, i takes 0, 1 and 2, the names that sort first. A spared
    // replay is not made up for by removing a newer one, so more than kRecentReplays can stay.
    for (size_t i = 0; i + kRecentReplays < names.size(); ++i) {
        const std::string path = replays + "/" + names[i];
        Replay replay;
        std::string reason;
        // A file this program cannot read (another format, or no replay) is not its to remove.
        if (!ReadReplayFile(path, &replay, &reason) || (kept && kept(replay, score_file))) {
            continue;
        }
        unlink(path.c_str());
    }
}

// The score file's bytes, read whole; a missing file has none. False when it cannot be read.
bool ReadScoreFile(const std::string& path, std::vector<uint8_t>* bytes) {
    int error = 0;
    if (ReadWholeFile(AT_FDCWD, path, kMaxReplayScoreFile, bytes, &error)) return true;
    bytes->clear();
    // A missing score file counts as an empty one, so pruning still goes ahead.
    return error == ENOENT;
}

}  // namespace

bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* reason) {
    int error = 0;
    if (ReadWholeFile(AT_FDCWD, path, limit, bytes, &error)) return true;
    if (error == EFBIG) {
        *reason = "larger than " + std::to_string(limit) + " bytes";
    } else {
        *reason = error == 0 ? "not a regular file" : std::strerror(error);
    }
    return false;
}

bool ReadReplayFile(const std::string& path, Replay* replay, std::string* reason) {
    std::vector<uint8_t> bytes;
    return ReadSmallFile(path, kMaxReplayBytes, &bytes, reason) &&
           DecodeReplay(bytes.data(), bytes.size(), replay, reason);
}

std::string ReplayFileName(const Replay& replay, int attempt) {
    size_t games = 0;
    for (const ReplayMark& mark : replay.marks) games += mark.mark == kMarkGameEnd;
    const time_t seconds = static_cast<time_t>(replay.recorded);
    tm parts = {};
    // Stands in when the time cannot be converted; it has the usual width, so such names sort
    // before dated ones.
    char start[32] = "00000000-000000";
    if (gmtime_r(&seconds, &parts)) std::strftime(start, sizeof start, "%Y%m%d-%H%M%S", &parts);
    char name[80];
    // Two game-end marks give the time, -game002 and the extension; attempt 3 puts -game002-3
    // there instead.
    if (attempt == 0) {
        std::snprintf(name, sizeof name, "%s-game%03zu%s", start, games, kReplayExtension);
    } else {
        std::snprintf(name, sizeof name, "%s-game%03zu-%d%s", start, games, attempt,
                      kReplayExtension);
    }
    return name;
}

bool StoreReplay(const std::string& dos_folder, const Replay& replay,
                 const std::string& score_file_name, ReplayKept kept, std::string* path,
                 int* error) {
    const std::string replays = InDosFolder(dos_folder, kReplayFolder);
    if (mkdir(replays.c_str(), 0755) != 0 && errno != EEXIST) {
        *path = replays;
        *error = errno;
        return false;
    }
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    bool stored = false;
    *error = EEXIST;
    // Only a taken name leads to another try; a different error ends the loop at once. After a
    // failure, `path` and `error` describe the last try.
    for (int attempt = 0; attempt < kReplayNames && !stored && *error == EEXIST; ++attempt) {
        *path = replays + "/" + ReplayFileName(replay, attempt);
        stored = CreateWholeFile(AT_FDCWD, *path, bytes, error);
    }
    if (!stored) return false;
    // The replay is stored by now, so trouble from here on does not change the result. When the
    // score file cannot be read, nothing is pruned, because `kept` could not judge the replays
    // against it.
    std::vector<uint8_t> score_file;
    if (ReadScoreFile(InDosFolder(dos_folder, score_file_name), &score_file)) {
        RemoveOldReplays(replays, score_file, kept);
    }
    return true;
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_sender.h"

#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "hosts/league/content_id.h"
#include "pc/host_api/host_files.h"

namespace {

// Delivers games to a league over HTTP through a folder of files, so that a game outlasts an
// unreachable league or the end of the program. Send writes the file on the caller's thread and
// wakes the worker that Start launched; the worker posts the files and deletes each one that got a
// final answer. The mutex guards `pending_` and `stopping_`, which carry the signals between the
// threads. `tell_` is called from both threads.
constexpr char kExtension[] = ".kx2r";
// What a queued file may weigh: the league takes no more than a megabyte by default.
constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;
// Stop waits for a request under way, so longer timeouts also lengthen the shutdown.
constexpr time_t kConnectSeconds = 5;
constexpr time_t kAnswerSeconds = 20;

bool IsQueuedName(const std::string& name) {
    // sizeof counts the ending zero, so 6 - 1 leaves the 5 characters of the extension.
    const size_t extension = sizeof kExtension - 1;
    return name.size() > extension &&
           name.compare(name.size() - extension, extension, kExtension) == 0 && name[0] != '.';
}

// A folder that cannot be opened gives an empty list, as before the first Send makes it. readdir
// has no set order, so the names are sorted; being hashes, they do not follow the order of play.
std::vector<std::string> QueuedNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        if (IsQueuedName(entry->d_name)) names.push_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// The answer's one line, without control bytes and at most a line's length.
std::string AnswerLine(const std::string& body) {
    std::string line = body.substr(0, body.find('\n')).substr(0, 300);
    for (char& c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return line;
}

}  // namespace

bool CheckLeagueAddress(const std::string& url, std::string* error) {
    const bool http = url.rfind("http://", 0) == 0;
    const bool https = url.rfind("https://", 0) == 0;
    // Drops the 7 or 8 characters of the scheme. Even a trailing slash in the rest is refused,
    // since SendFile adds the path itself.
    const std::string rest = url.substr(http ? 7 : https ? 8 : 0);
    if ((!http && !https) || rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) {
        *error = "a league's address is http://HOST[:PORT] or https://HOST[:PORT]";
        return false;
    }
    return true;
}

LeagueSender::LeagueSender(std::string url, std::string queue_folder,
                           std::function<void(const std::string&)> tell)
    : url_(std::move(url)), queue_folder_(std::move(queue_folder)), tell_(std::move(tell)) {}

LeagueSender::~LeagueSender() {
    Stop();
}

void LeagueSender::Start() {
    thread_ = std::thread([this] { Run(); });
}

void LeagueSender::Send(const std::vector<uint8_t>& bytes) {
    // The result is not needed: an existing folder is fine, and without a folder the write below
    // fails and is reported.
    mkdir(queue_folder_.c_str(), 0700);
    // Named by its content, the same game queued twice is one file.
    const std::string name = ContentId(std::string(bytes.begin(), bytes.end())) + kExtension;
    int error = 0;
    if (!ReplaceWholeFile(AT_FDCWD, queue_folder_ + "/" + name, bytes, &error)) {
        tell_("the game could not be queued for the league: " + std::string(strerror(error)));
        return;
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        pending_ = true;
    }
    wake_.notify_one();
}

// Can be called again, or without Start, because a thread that is not running is not joinable.
void LeagueSender::Stop() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LeagueSender::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            // Cleared before the folder is read, so a game queued during this pass sets it again
            // and brings another pass.
            pending_ = false;
        }
        for (const std::string& name : QueuedNames(queue_folder_)) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                if (stopping_) return;
            }
            // The league cannot be reached now: the rest wait for the next game or start.
            if (!SendFile(name)) break;
        }
    }
}

// True means this file is done with and the next can be tried; false keeps it and ends the pass.
bool LeagueSender::SendFile(const std::string& name) {
    const std::string path = queue_folder_ + "/" + name;
    std::vector<uint8_t> bytes;
    int error = 0;
    // A file that cannot be read is deleted and counts as done.
    if (!ReadWholeFile(AT_FDCWD, path, kMaxQueuedBytes, &bytes, &error)) {
        unlink(path.c_str());
        return true;
    }
    httplib::Client client(url_);
    client.set_connection_timeout(kConnectSeconds);
    client.set_read_timeout(kAnswerSeconds);
    client.set_write_timeout(kAnswerSeconds);
    const httplib::Headers headers = {{"Accept", "text/plain"}};
    const httplib::Result result =
        client.Post("/api/v1/replays", headers, reinterpret_cast<const char*>(bytes.data()),
                    bytes.size(), "application/octet-stream");
    if (!result) {
        tell_("the league at " + url_ + " cannot be reached (" +
              httplib::to_string(result.error()) + "); the game is sent at the next start");
        return false;
    }
    const int status = result->status;
    const std::string line = AnswerLine(result->body);
    // Ranked or refused: sending it again would be answered alike.
    if (status == 200 || status == 201 || status == 413 || status == 422) {
        tell_("the league: " + line);
    } else {
        // Another status, such as 429 or 503, keeps the file for a later pass.
        tell_("the league is busy (" + std::to_string(status) + ": " + line +
              "); the game is sent at the next start");
        return false;
    }
    unlink(path.c_str());
    return true;
}

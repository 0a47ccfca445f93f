// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/hosts/league/request_feed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "hosts/desktop/command_line.h"
#include "hosts/league/league_server.h"

namespace {

// Starts one league server inside the test process and plays raw bytes to it over loopback.
// FeedRequest gets the server from TheServer, which builds it on the first call, sends the input
// with Exchange, judges the reply with CheckAnswer, and then asks for /healthz on a second
// connection. The server and its database live on from one input to the next, so an input can meet
// state that earlier ones left. Problems come back as text, and an empty string means none was
// found.
constexpr size_t kMaxAnswer = 4 * 1024 * 1024;
// Counted from the end of sending and shared by the whole reply, not granted anew for each chunk.
constexpr int kAnswerMs = 1500;
// After a whole answer, how long more answers may take to come (requests sent together); a
// connection the server keeps open is closed here then.
constexpr int kMoreAnswersMs = 20;
// Connection: close lets the server end the exchange, so the check need not sit out the wait for
// more answers.
constexpr char kHealthRequest[] = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// If problem is set while the server is being built, no thread is started and FeedRequest returns
// that text for every input.
struct Server {
    LeagueService service;
    std::thread serving;
    std::string problem;
};

Server* TheServer() {
    // The static is initialised once, even if several threads call. The object is never deleted,
    // because the detached thread goes on using its service until the process ends.
    static Server* server = [] {
        auto* made = new Server;
        const char* temporary = std::getenv("TMPDIR");
        std::string folder_name =
            std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
            "/league-feed-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so folder points into folder_name
        // and is good only as long as that string is left alone.
        char* folder = folder_name.data();
        if (mkdtemp(folder) == nullptr) {
            made->problem = "no temporary folder";
            return made;
        }
        LeagueSettings settings;
        // Port 0 lets the system pick a free port; FeedRequest asks the service which one it got.
        settings.port = 0;
        settings.db = std::string(folder) + "/league.sqlite";
        settings.access_log = std::string(folder) + "/access.log";
        settings.per_minute = 0;
        settings.max_body = 64 * 1024;
        settings.threads = 4;
        settings.version = VersionLine("kwadox2");
        settings.verifier = {KX_LEAGUE_PROGRAM, "--verify-stdin"};
        // Open comes before the thread starts, so its failure can be reported here and the port is
        // there to be asked for once this returns.
        if (!made->service.Open(settings, &made->problem)) return made;
        made->serving = std::thread([made] { made->service.Serve(); });
        made->serving.detach();
        return made;
    }();
    return server;
}

// Gives a connected socket that the caller must close, or -1 with nothing left open.
int Connect(int port) {
    const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_fd >= 0 &&
        connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return socket_fd;
    }
    if (socket_fd >= 0) close(socket_fd);
    return -1;
}

// Whether `answer` ends with a whole response: its head and as many bytes as its
// Content-Length says.
bool EndsWhole(const std::string& answer) {
    const size_t head_end = answer.rfind("\r\n\r\n");
    if (head_end == std::string::npos) return false;
    const size_t head_start = answer.rfind("HTTP/1.1 ", head_end);
    // When no status line was found, head_start is npos and this search finds nothing either, so
    // the test below covers both. A length found beyond head_end belongs to the body and does not
    // count.
    const size_t length_at = answer.find("Content-Length: ", head_start);
    if (head_start == std::string::npos || length_at == std::string::npos || length_at > head_end)
        return false;
    // 16 is the length of "Content-Length: ". With the head ending at 60 and a length of 5, the
    // answer is whole from 60 + 4 + 5 = 69 bytes.
    const size_t length = std::strtoul(answer.c_str() + length_at + 16, nullptr, 10);
    return answer.size() >= head_end + 4 + length;
}

// Sends the bytes and reads the answers until the server closes the connection, kAnswerMs
// pass, or no more comes kMoreAnswersMs after a whole one; false when the connection could not
// be made.
bool Exchange(int port, const std::string& request, std::string* answer) {
    const int connection = Connect(port);
    if (connection < 0) return false;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t count =
            send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // A failed send is not a problem in itself: the server may answer and close before it has
        // read everything, and that answer is still read below. MSG_NOSIGNAL keeps such a close
        // from killing the process with SIGPIPE.
        if (count <= 0) break;
        sent += static_cast<size_t>(count);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int wait = EndsWhole(*answer) ? kMoreAnswersMs : static_cast<int>(left.count());
        pollfd watched = {connection, POLLIN, 0};
        // The time left is tested before poll is called, since a negative timeout would make poll
        // wait without end.
        if (left.count() <= 0 || poll(&watched, 1, wait) <= 0) break;
        char chunk[16384];
        const ssize_t count = recv(connection, chunk, sizeof chunk, 0);
        if (count <= 0) break;
        answer->append(chunk, static_cast<size_t>(count));
        if (answer->size() > kMaxAnswer) break;
    }
    close(connection);
    return true;
}

// Each status line in the answer (pipelined requests get one each).
std::string CheckAnswer(const std::string& answer) {
    // Closing without a word is an accepted way to treat bad bytes; a server that died of them is
    // caught by the /healthz request.
    if (answer.empty()) return "";
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0) return "an answer without a status line";
    size_t at = 0;
    while ((at = answer.find("HTTP/1.1 ", at)) != std::string::npos) {
        if (at + 12 > answer.size()) break;
        const int status = std::atoi(answer.substr(at + 9, 3).c_str());
        // 503 is let through as a server's way of saying it is busy; other codes from 500 up are
        // reported.
        if (status >= 500 && status != 503) return "status " + std::to_string(status);
        at += 12;
    }
    return "";
}

}  // namespace

std::string FeedRequest(const uint8_t* bytes, size_t size) {
    Server* server = TheServer();
    if (!server->problem.empty()) return server->problem;
    std::string answer;
    if (!Exchange(server->service.Port(), std::string(reinterpret_cast<const char*>(bytes), size),
                  &answer)) {
        return "no connection to the server";
    }
    std::string problem = CheckAnswer(answer);
    if (!problem.empty()) return problem;
    std::string health;
    if (!Exchange(server->service.Port(), kHealthRequest, &health) ||
        health.compare(0, 12, "HTTP/1.1 200") != 0) {
        return "the server no longer answers /healthz";
    }
    return "";
}

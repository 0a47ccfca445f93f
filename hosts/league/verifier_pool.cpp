// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs one child process per verification and turns what it prints into a verdict. Verify takes a
// free slot, starts the command with two pipes, and lets a single poll loop feed the file and
// collect the output until the child closes its end or the deadline passes. The child is then
// reaped, the slot handed back, and the text decoded. Threads share only the count of free slots,
// guarded by the mutex.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The most a verifier may print: a verdict is a few hundred bytes.
constexpr size_t kMaxVerdictBytes = 64 * 1024;

Verdict Failed(Refusal refusal, const std::string& reason) {
    Verdict verdict;
    verdict.refusal = refusal;
    verdict.reasons.push_back(reason);
    return verdict;
}

// A descriptor of -1 is one already closed or not yet opened; `input` goes back to -1 as soon as
// the whole file is sent, so it is not closed twice.
struct Child {
    pid_t pid = -1;
    int input = -1;   // the child's standard input, written here
    int output = -1;  // its standard output, read here
};

bool Start(const std::vector<std::string>& command, Child* child, std::string* error) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps a verifier started by another thread from inheriting these ends. If it
    // held this child's input open, this child would not see the end of its file. The dup2 actions
    // below give the child copies without that flag.
    if (pipe2(to_child, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        close(to_child[0]);
        close(to_child[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    // The server waits for its stop signals with them blocked; a verifier takes them as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const int status =
        posix_spawn(&child->pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process held the writing end of the output,
    // reading it would not reach an end of file.
    close(to_child[0]);
    close(from_child[1]);
    child->input = to_child[1];
    child->output = from_child[0];
    // posix_spawn returns its error number, so the message comes from `status` and not from errno.
    if (status != 0) {
        *error = std::string("cannot start the verifier: ") + std::strerror(status);
        close(child->input);
        close(child->output);
        child->pid = -1;
        return false;
    }
    // A blocking write of a large file could stall on a full pipe and hold the loop past its
    // deadline.
    fcntl(child->input, F_SETFL, O_NONBLOCK);
    return true;
}

// Feeds the bytes and reads the verdict until the child closes its output or the deadline
// passes; false when it passed.
bool Exchange(Child* child, const std::string& bytes, Clock::time_point deadline,
              std::string* printed) {
    size_t written = 0;
    // With nothing to send, the end of file is signalled at once.
    if (bytes.empty()) {
        close(child->input);
        child->input = -1;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The time left is cut to whole milliseconds, so 0.6 ms left already counts as passed.
        if (left.count() <= 0) return false;
        pollfd watched[2] = {{child->output, POLLIN, 0}, {child->input, POLLOUT, 0}};
        const int count = poll(watched, child->input >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (count < 0 && errno != EINTR) return false;
        if (count <= 0) continue;
        if (child->input >= 0 && (watched[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t sent =
                write(child->input, bytes.data() + written, bytes.size() - written);
            if (sent > 0) written += static_cast<size_t>(sent);
            // The child has stopped reading, for example. The rest of the file is dropped, but its
            // output is still read, since a verdict may follow.
            if (sent < 0 && errno != EAGAIN && errno != EINTR) written = bytes.size();
            if (written == bytes.size()) {
                close(child->input);
                child->input = -1;
            }
        }
        // A closed pipe with nothing left in it may report only POLLHUP; the read then returns 0,
        // which ends the exchange.
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[4096];
            const ssize_t got = read(child->output, chunk, sizeof chunk);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return true;
            if (got > 0) printed->append(chunk, static_cast<size_t>(got));
            // Past the limit the reading stops as if the child had finished, which bounds the
            // memory its output can take.
            if (printed->size() > kMaxVerdictBytes) return true;
        }
    }
}

}  // namespace

// `workers` must be at least 1, or the first Verify waits for a slot that does not come.
VerifierPool::VerifierPool(std::vector<std::string> command, int workers,
                           std::chrono::milliseconds wall_limit)
    : command_(std::move(command)), wall_limit_(wall_limit), free_(workers) {}

Verdict VerifierPool::Verify(const std::string& bytes) {
    {
        std::unique_lock<std::mutex> hold(mutex_);
        freed_.wait(hold, [this] { return free_ > 0; });
        --free_;
    }
    // The clock starts once a slot is held, so time spent waiting for one does not count against
    // the file.
    const Clock::time_point deadline = Clock::now() + wall_limit_;
    Child child;
    std::string error;
    std::string printed;
    bool in_time = false;
    if (Start(command_, &child, &error)) {
        in_time = Exchange(&child, bytes, deadline, &printed);
        if (!in_time) kill(child.pid, SIGKILL);
        if (child.input >= 0) close(child.input);
        close(child.output);
        int status = 0;
        // Reaping comes after any kill, so the pid still belongs to this child when it is
        // signalled, and before the slot is freed, so no more than `workers` children exist at
        // once.
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++free_;
    }
    freed_.notify_one();
    // This comes first because a failed start also leaves `in_time` false and would otherwise be
    // reported as a timeout.
    if (!error.empty()) return Failed(Refusal::kFailed, error);
    if (!in_time) {
        return Failed(Refusal::kTimedOut, "its verification took longer than the league's " +
                                              std::to_string(wall_limit_.count()) + " ms");
    }
    Verdict verdict;
    if (!DecodeVerdict(printed, &verdict)) {
        return Failed(Refusal::kFailed, "the verifier stopped without a verdict");
    }
    return verdict;
}

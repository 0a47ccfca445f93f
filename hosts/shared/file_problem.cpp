// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/file_problem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Builds the one-line message for a file problem from its action: a lock that was not obtained, a
// failed read, or otherwise a failed save. An error of 0 stands for a path that is not a regular
// file, as there is no system error to quote. PrintFileProblem puts the program's name before the
// line and flushes it to standard error.
std::string DescribeFileProblem(const FileProblem& problem) {
    const std::string reason =
        problem.error == 0 ? "not a regular file" : std::strerror(problem.error);
    const std::string where = std::string(" (") + problem.host_path + ")";
    if (problem.action == FileAction::kLock) {
        const std::string why =
            problem.error == EWOULDBLOCK ? "another program kept it locked" : reason;
        return std::string(problem.dos_name) + " used without its lock: " + why + where +
               "; a result another program saves now may be lost";
    }
    if (problem.action == FileAction::kRead) {
        return std::string("cannot read ") + problem.dos_name + ": " + reason + where;
    }
    return std::string(problem.dos_name) + " not saved: " + reason + where +
           "; the file there is unchanged";
}

void PrintFileProblem(const char* program, const FileProblem& problem) {
    std::fprintf(stderr, "%s: %s\n", program, DescribeFileProblem(problem).c_str());
    std::fflush(stderr);
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/file_problem.h"

#include <cstdio>
#include <cstring>

std::string DescribeFileProblem(const FileProblem& problem) {
    const std::string reason =
        problem.error == 0 ? "not a regular file" : std::strerror(problem.error);
    const std::string where = std::string(" (") + problem.host_path + ")";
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

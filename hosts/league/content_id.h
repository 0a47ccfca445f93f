// SPDX-License-Identifier: GPL-2.0-or-later
// A submitted file's id: the SHA-256 of its bytes in lower-case hex, so that the same file sent
// twice is one submission.
#pragma once

#include <string>

std::string ContentId(const std::string& bytes);

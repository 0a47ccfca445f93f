// SPDX-License-Identifier: GPL-2.0-or-later
// The league's request handling as a fuzz entry: the bytes go, as they are, to a league server
// of this process (on an SQLite file of its own, on loopback) as one connection's request
// stream. What it checks: every answer is an HTTP/1.1 status line that is no server error,
// and the server still answers /healthz afterwards. Returns the problem, empty for none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string FeedRequest(const uint8_t* bytes, size_t size);

// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI files built byte by byte for tests.
#pragma once

#include <cstdint>
#include <vector>

void AppendBytes(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);
// A chunk: its four-letter id, its length (32 bits, big-endian) and its data.
void AppendChunk(std::vector<uint8_t>& song, const char* id, const std::vector<uint8_t>& data);
// A variable-length quantity: seven bits a byte, the highest first, bit 7 set on all but the
// last.
void AppendVlq(std::vector<uint8_t>& to, uint32_t value);

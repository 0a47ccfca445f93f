// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/midi_bytes.h"

// Appends the building blocks of a MIDI file to a byte vector. AppendChunk writes its header and
// data through AppendBytes; AppendVlq encodes one number.
void AppendBytes(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void AppendChunk(std::vector<uint8_t>& song, const char* id, const std::vector<uint8_t>& data) {
    const uint32_t n = uint32_t(data.size());
    AppendBytes(song, {uint8_t(id[0]), uint8_t(id[1]), uint8_t(id[2]), uint8_t(id[3]),
                       uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    AppendBytes(song, data);
}

// Groups are gathered lowest first and pushed in reverse: 200 splits into 48h and 01h and is
// written 81h 48h. Zero still gives one byte.
void AppendVlq(std::vector<uint8_t>& to, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n > 1) to.push_back(groups[--n] | 0x80);
    to.push_back(groups[0]);
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/score_fixture.h"

#include <cstring>

// Builds score rows and whole score files whose check values match their contents. SealedScoreFile
// encodes first and seals last, because the checksum is computed from the encoded bytes.
ScoreEntry ScoreRow(const char* name, int32_t score, uint16_t killed, uint16_t lines) {
    ScoreEntry entry = {};
    std::strncpy(entry.name, name, kNameSize - 1);
    entry.score = score;
    entry.check = ScoreCheckValue(score);
    entry.killed = killed;
    entry.lines = lines;
    return entry;
}

void SealScoreFile(std::vector<uint8_t>& bytes) {
    const uint32_t sum = FileChecksum(bytes.data());
    // Stored lowest byte first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes[kFileChecksumOffset + i] = uint8_t(sum >> (8 * i));
}

std::vector<uint8_t> SealedScoreFile(const ScoreFile& image) {
    std::vector<uint8_t> bytes(kScoreFileSize);
    EncodeScoreFile(image, bytes.data());
    SealScoreFile(bytes);
    return bytes;
}

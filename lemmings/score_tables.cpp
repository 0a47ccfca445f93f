// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/score_tables.h"

#include "pc/dos.h"

namespace {

// Keeps the high scores in memory and in a file, and tells damaged data from good. Each score
// travels with a check value: AddToScore and ReadScore compare the two before using the score and
// set it to 0 when they disagree. The file is a byte image with fixed offsets, which the Encode
// and Decode functions convert field by field. LoadScoreFile takes an image only when its size,
// its ranges, every row's check and the file checksum all hold, and otherwise falls back to empty
// tables. SaveScoreFile computes the checksum afresh, and PlaceResult ranks a finished game.
constexpr uint8_t kLevelCount = kHighestLevel + 1;
constexpr uint8_t kHeightCount = kHighestStartHeight + 1;

uint16_t EntryOffset(uint8_t mode, uint8_t row) {
    return uint16_t(kFileTablesOffset + kScoreTableSize * mode + kScoreEntrySize * row);
}

// The low byte goes first, whatever the byte order of the machine: 0x1234 is stored as 34 12.
// GetU16 reads it back the same way.
void PutU16(uint8_t* bytes, uint16_t value) {
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* bytes, uint32_t value) {
    PutU16(bytes, uint16_t(value));
    PutU16(bytes + 2, uint16_t(value >> 16));
}

uint16_t GetU16(const uint8_t* bytes) {
    return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t GetU32(const uint8_t* bytes) {
    return GetU16(bytes) | uint32_t{GetU16(bytes + 2)} << 16;
}

// All kNameSize bytes are written, including those after the NUL, and they count in the file
// checksum too.
void PutName(uint8_t* bytes, const char* name) {
    for (uint8_t i = 0; i < kNameSize; ++i) bytes[i] = uint8_t(name[i]);
}

// Copies the 40 name bytes and always ends the name within them; true when the stored
// name had its own NUL.
bool GetName(const uint8_t* bytes, char* name) {
    bool terminated = false;
    for (uint8_t i = 0; i < kNameSize; ++i) {
        name[i] = char(bytes[i]);
        if (bytes[i] == 0) terminated = true;
    }
    name[kNameSize - 1] = 0;
    return terminated;
}

bool EntryChecksPass(const ScoreEntry& entry) {
    return ScoreCheckValue(entry.score) == entry.check;
}

// Every row's check value (in file order, Kill rows first) and then the file checksum.
bool ImageChecksPass(const ScoreFile& image, const uint8_t* bytes) {
    // `bytes` must be the image that was decoded into `image`: the checksum is taken over the
    // bytes as they were read, not over a new encoding.
    for (const ScoreTable& table : image.tables) {
        for (const ScoreEntry& row : table.rows) {
            if (!EntryChecksPass(row)) return false;
        }
    }
    return FileChecksum(bytes) == image.checksum;
}

// Reads up to `count` bytes; returns how many arrived.
uint16_t ReadFully(int handle, uint8_t* buffer, uint16_t count) {
    uint16_t total = 0;
    while (total < count) {
        // One read may bring fewer bytes than asked for, so the loop goes on from where it
        // stopped. Both the end of the file and an error end it, and the caller recognises either
        // by the short total.
        const int got = DosRead(handle, buffer + total, uint16_t(count - total));
        if (got <= 0) break;
        total = uint16_t(total + got);
    }
    return total;
}

bool WriteFully(int handle, const uint8_t* buffer, uint16_t count) {
    uint16_t total = 0;
    while (total < count) {
        const int put = DosWrite(handle, buffer + total, uint16_t(count - total));
        // A write that takes no bytes counts as a failure; otherwise this loop would never end.
        if (put <= 0) return false;
        total = uint16_t(total + put);
    }
    return true;
}

}  // namespace

// The check value is written as it stands, not computed again. A row whose check does not match
// its score therefore makes the next load reject the entire file.
void EncodeEntry(const ScoreEntry& entry, uint8_t* bytes) {
    PutName(bytes + kEntryNameOffset, entry.name);
    PutU32(bytes + kEntryScoreOffset, uint32_t(entry.score));
    PutU32(bytes + kEntryCheckOffset, entry.check);
    PutU16(bytes + kEntryKilledOffset, entry.killed);
    PutU16(bytes + kEntryLinesOffset, entry.lines);
}

// The result tells only whether the name was terminated. The score is not compared with its check
// here, and all fields are filled in either way.
bool DecodeEntry(const uint8_t* bytes, ScoreEntry& entry) {
    const bool named = GetName(bytes + kEntryNameOffset, entry.name);
    entry.score = int32_t(GetU32(bytes + kEntryScoreOffset));
    entry.check = GetU32(bytes + kEntryCheckOffset);
    entry.killed = GetU16(bytes + kEntryKilledOffset);
    entry.lines = GetU16(bytes + kEntryLinesOffset);
    return named;
}

uint32_t ScoreCheckValue(int32_t score) {
    const uint32_t a = uint32_t(score) + kCheckAddendA;
    const uint32_t b = uint32_t(score) + kCheckAddendB;
    const uint16_t bHigh = uint16_t(b >> 16);
    // The low word of the result is the high word of b, and the high word is the low word of a, or
    // 0xFFFF when bit 15 of bHigh is set. With a = 0x0001ABCD and b = 0x00021234 the result is
    // 0xABCD0002. Stored files depend on this formula, so a change to it invalidates them.
    const uint16_t high = int16_t(bHigh) < 0 ? uint16_t(0xFFFF) : uint16_t(a);
    return uint32_t{high} << 16 | bHigh;
}

uint32_t ScoreFileChecksum(const uint8_t* bytes, uint16_t count) {
    uint32_t sum = kChecksumSeed;
    for (uint16_t i = 0; i < count; ++i) {
        // The shift follows from the distance to the end of the block, so the same bytes summed
        // with another count give another result.
        const uint16_t k = uint16_t(count - i);
        const uint16_t shift = k % kChecksumShiftModulus;
        const uint16_t shifted = uint16_t(uint16_t{bytes[i]} << shift);
        // The shifted byte is cut to 16 bits and added as a signed number: 0x8100 adds -32512.
        sum += uint32_t(int32_t(int16_t(shifted)));
    }
    return sum;
}

// The checksum field itself is left out, so the result is the same before and after the checksum
// is stored in the image. Each of the two parts starts from its own seed and counts its shifts
// from its own end.
uint32_t FileChecksum(const uint8_t* image) {
    const uint16_t tablesSize = kScoreFileSize - kFileTablesOffset;
    return ScoreFileChecksum(image, kFileChecksumOffset) +
           ScoreFileChecksum(image + kFileTablesOffset, tablesSize);
}

int32_t AddToScore(ScoreEntry& entry, int32_t points) {
    if (!EntryChecksPass(entry)) {
        // The points are lost along with the score when the check fails; the next call counts up
        // from 0.
        ResetScore(entry);
        return 0;
    }
    // Added as unsigned numbers, so that an overflow wraps round instead of being undefined
    // behaviour.
    entry.score = int32_t(uint32_t(entry.score) + uint32_t(points));
    entry.check = ScoreCheckValue(entry.score);
    return entry.score;
}

// This can change the entry: a score that fails its check is set to 0 in place, while the name,
// killed and lines stay.
int32_t ReadScore(ScoreEntry& entry) {
    if (EntryChecksPass(entry)) return entry.score;
    ResetScore(entry);
    return 0;
}

void ResetScore(ScoreEntry& entry) {
    entry.check = ScoreCheckValue(0);
    entry.score = 0;
}

void SetDefaultScoreFile(ScoreFile& image) {
    image = ScoreFile{};
    for (ScoreTable& table : image.tables) {
        // Zeroed rows are not enough, because each row needs the check value that belongs to a
        // score of 0.
        for (ScoreEntry& row : table.rows) ResetScore(row);
    }
}

void EncodeScoreFile(const ScoreFile& image, uint8_t* bytes) {
    bytes[kFileModeOffset] = image.mode;
    bytes[kFileLevelOffset] = image.level;
    bytes[kFileHeightOffset] = image.height;
    PutName(bytes + kFileNameOffset, image.playerName);
    PutU32(bytes + kFileChecksumOffset, image.checksum);
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        for (uint8_t row = 0; row < kTableRows; ++row) {
            EncodeEntry(image.tables[mode].rows[row], bytes + EntryOffset(mode, row));
        }
    }
}

bool DecodeScoreFile(const uint8_t* bytes, ScoreFile& image) {
    image.mode = bytes[kFileModeOffset];
    image.level = bytes[kFileLevelOffset];
    image.height = bytes[kFileHeightOffset];
    bool wellFormed = GetName(bytes + kFileNameOffset, image.playerName);
    image.checksum = GetU32(bytes + kFileChecksumOffset);
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        for (uint8_t row = 0; row < kTableRows; ++row) {
            // The &= decodes every row even after a bad one has been found. On a false result
            // `image` holds rejected data, which the caller has to replace.
            wellFormed &= DecodeEntry(bytes + EntryOffset(mode, row), image.tables[mode].rows[row]);
        }
    }
    return wellFormed && image.mode < kGameModeCount && image.level < kLevelCount &&
           image.height < kHeightCount;
}

void LoadScoreFile(ScoreFile& image) {
    uint8_t bytes[kScoreFileSize] = {};
    uint16_t got = 0;
    const int handle = DosOpen(kScoreFileName, false);
    if (handle >= 0) {
        got = ReadFully(handle, bytes, kScoreFileSize);
        DosClose(handle);
    }
    // The order matters: decoding must fill `image` before its checks can be compared. A missing
    // file leaves `got` at 0 and so ends in the defaults.
    if (got == kScoreFileSize && DecodeScoreFile(bytes, image) && ImageChecksPass(image, bytes)) {
        return;
    }
    SetDefaultScoreFile(image);
}

void SaveScoreFile(ScoreFile& image) {
    uint8_t bytes[kScoreFileSize];
    EncodeScoreFile(image, bytes);
    // The image is encoded with the old checksum, then summed without that field, and only then
    // gets the new value written in.
    image.checksum = FileChecksum(bytes);
    PutU32(bytes + kFileChecksumOffset, image.checksum);

    // The DOS puts the new file in the old one's place only when it is closed whole, so a
    // save that fails at any step leaves the old file as it was.
    const int handle = DosCreate(kScoreFileName, kDosAttributeHidden);
    if (handle < 0) return;
    if (WriteFully(handle, bytes, kScoreFileSize)) DosCommit(handle);
    DosClose(handle);
}

uint8_t PlaceResult(ScoreTable& table, ScoreEntry& candidate) {
    const int32_t score = ReadScore(candidate);
    for (uint8_t i = 0; i < kTableRows; ++i) {
        // The comparison is strict, so an equal score ranks below the older one and a score of 0
        // does not displace another 0. The rows are expected in descending order: 600 against 900,
        // 500, 300 takes index 1.
        if (ReadScore(table.rows[i]) < score) {
            // Moving from the bottom up copies each row before it is overwritten; the last row
            // drops out.
            for (uint8_t j = kTableRows - 1; j > i; --j) table.rows[j] = table.rows[j - 1];
            table.rows[i] = candidate;
            return i;
        }
    }
    return kNotPlaced;
}

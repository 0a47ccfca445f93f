// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in song's events as the FM sequencer reads them, and when each note sounds.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t kSongHeaderSize = 14;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kSongDivisionOffset = 12;

// The pace the sequencer runs at from its start until the song's first tempo event.
constexpr uint32_t kSequencerStartTempo = 500000;
constexpr uint16_t kSequencerStartDivision = 480;

struct SongEvent {
    uint32_t tick;
    uint32_t delta;
    uint8_t status;
    std::vector<uint8_t> data;  // channel data bytes, or a meta event's bytes after its length
    uint8_t meta_type;
};

uint32_t ReadBig(const uint8_t* p, int bytes);

// Reads the single track from its start to the end-of-track event, bounded by the array.
class SongReader {
  public:
    SongReader() : pos_(kSongHeaderSize + kChunkHeaderSize) {}

    bool ReadAll(std::vector<SongEvent>* events);
    uint32_t Position() const { return pos_; }

  private:
    bool ReadVlq(uint32_t* value);
    bool ReadBytes(std::vector<uint8_t>* out);

    uint32_t pos_;
};

// Seconds of one timer period at a tempo (microseconds per quarter note) and division, as the
// sequencer programs the timer.
double TimerPeriodSeconds(uint32_t tempo, uint16_t division);

// One note of one pass of the song, from note on to note off, in seconds from the song's
// first tick.
struct NoteSpan {
    int channel;
    int note;
    double start;
    double end;
};

std::vector<NoteSpan> NoteSpans(const std::vector<SongEvent>& events, uint16_t division);

// Seconds from one pass's first tick to the next one's: the sequencer starts the song again
// one timer period after its end.
double PassSeconds(const std::vector<SongEvent>& events, uint16_t division);

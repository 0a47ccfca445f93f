// A MIDI file read the way the game's sequencer reads it: every event of every track in the
// order it is played, with its absolute tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
    uint32_t tick;
    uint8_t status;             // 0x80..0xEF for channel messages, 0xFF meta, 0xF0/0xF7 sysex
    uint8_t meta_type;          // meta events only
    std::vector<uint8_t> data;  // data bytes, or the meta event's bytes after its length
};

struct MidiSongData {
    uint16_t division = 0;
    uint32_t end_tick = 0;  // tick of the last end-of-track event
    std::vector<MidiEvent> events;
};

// Reads a song; on a malformed file returns false and says why in *error.
bool ReadMidiSong(const std::vector<uint8_t>& file, MidiSongData* song, std::string* error);

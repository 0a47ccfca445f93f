/*
 * Flattens a MIDI file into one list of events with absolute ticks. Each track is decoded by its
 * own reader, which turns delta times into ticks and resolves running status, and appends to a
 * list shared by the tracks. That list is then sorted by tick and stripped of its track numbers. A
 * malformed track stops the whole read with a reason, before the song's old events are touched.
 */
#include "tools/song_render/midi_events.h"

#include <algorithm>

namespace {

// Identifier and length of four bytes each, then format, track count and division of two bytes
// each; the fixed offsets read below rely on this minimum.
constexpr size_t kHeaderSize = 14;
constexpr size_t kChunkHeaderSize = 8;

// Does no bounds check: the caller makes sure that at + bytes lies within the file. The bytes 01
// E0 give 480.
uint32_t ReadBig(const std::vector<uint8_t>& f, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | f[at + i];
    return v;
}

// Decodes one track from the byte after its chunk header. It keeps a reference to the file, which
// must outlive it, and pos_ is the next unread byte.
class TrackReader {
  public:
    TrackReader(const std::vector<uint8_t>& file, size_t start) : f_(file), pos_(start) {}

    // Appends the track's events (tagged with the track index for a stable merge).
    bool Read(std::vector<std::pair<size_t, MidiEvent>>* out, size_t track, uint32_t* end,
              std::string* error) {
        uint32_t tick = 0;
        uint8_t running = 0;
        for (;;) {
            uint32_t delta = 0;
            if (!Vlq(&delta)) return Fail(error, "delta time runs past the file");
            tick += delta;
            if (pos_ >= f_.size()) return Fail(error, "event runs past the file");
            uint8_t status = f_[pos_];
            // A byte below 0x80 is already data under the previous status, so it is left unread
            // for the code below. After 90 3C 64, the bytes 00 3E 64 are a zero delta and another
            // note-on.
            if (status >= 0x80) {
                running = status;
                ++pos_;
            }
            status = running;
            MidiEvent e{tick, status, 0, {}};
            if (status == 0xFF) {
                if (pos_ >= f_.size()) return Fail(error, "meta event runs past the file");
                e.meta_type = f_[pos_++];
                if (!Bytes(&e.data)) return Fail(error, "meta event runs past the file");
            } else if (status == 0xF0 || status == 0xF7) {
                if (!Bytes(&e.data)) return Fail(error, "system exclusive runs past the file");
            } else if (status >= 0x80) {
                const int kind = status & 0xF0;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two; the sequencer indexes data on that basis.
                const size_t count = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (pos_ + count > f_.size()) return Fail(error, "event runs past the file");
                e.data.assign(f_.begin() + pos_, f_.begin() + pos_ + count);
                pos_ += count;
            } else {
                return Fail(error, "data byte without a running status");
            }
            const bool ended = status == 0xFF && e.meta_type == 0x2F;
            // The end-of-track event is stored too, and bytes after it are not read.
            out->emplace_back(track, std::move(e));
            if (ended) {
                *end = std::max(*end, tick);
                return true;
            }
        }
    }

  private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }

    // Shifts seven bits a byte into *value, which must start at zero. 83 60 gives 3 * 128 + 96 =
    // 480. A fourth byte with its top bit still set is an error.
    bool Vlq(uint32_t* value) {
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= f_.size()) return false;
            const uint8_t b = f_[pos_++];
            *value = (*value << 7) | (b & 0x7F);
            if (b < 0x80) return true;
        }
        return false;
    }

    bool Bytes(std::vector<uint8_t>* out) {
        uint32_t length = 0;
        if (!Vlq(&length) || pos_ + length > f_.size()) return false;
        out->assign(f_.begin() + pos_, f_.begin() + pos_ + length);
        pos_ += length;
        return true;
    }

    const std::vector<uint8_t>& f_;
    size_t pos_;
};

}  // namespace

// Pass a fresh song: end_tick is raised to the latest track end and not cleared first. After a
// failure, division and end_tick may already have changed.
bool ReadMidiSong(const std::vector<uint8_t>& file, MidiSongData* song, std::string* error) {
    if (file.size() < kHeaderSize || ReadBig(file, 0, 4) != 0x4D546864u) {
        *error = "no MThd header";
        return false;
    }
    const uint32_t header_length = ReadBig(file, 4, 4);
    const uint32_t tracks = ReadBig(file, 10, 2);
    song->division = static_cast<uint16_t>(ReadBig(file, 12, 2));
    std::vector<std::pair<size_t, MidiEvent>> tagged;
    // Uses the declared header length, so a header longer than six bytes is skipped correctly.
    size_t chunk = 8 + static_cast<size_t>(header_length);
    for (uint32_t t = 0; t < tracks; ++t) {
        if (chunk + kChunkHeaderSize > file.size()) {
            *error = "track chunk past the end of the file";
            return false;
        }
        TrackReader reader(file, chunk + kChunkHeaderSize);
        if (!reader.Read(&tagged, t, &song->end_tick, error)) return false;
        // The next track is found from the declared chunk length, not from where the reader
        // stopped.
        chunk += kChunkHeaderSize + ReadBig(file, chunk + 4, 4);
    }
    // Equal ticks: the lower-numbered track first, each track's own order kept.
    std::stable_sort(tagged.begin(), tagged.end(), [](const auto& a, const auto& b) {
        return a.second.tick != b.second.tick ? a.second.tick < b.second.tick : a.first < b.first;
    });
    song->events.clear();
    for (auto& [track, e] : tagged) song->events.push_back(std::move(e));
    return true;
}

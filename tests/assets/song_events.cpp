// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/assets/song_events.h"

#include <array>

#include "assets/song.h"
#include "pc/host_api/machine.h"

namespace {

// Decodes the built-in song's single track into a list of events and works out from that list when
// each note sounds. SongReader moves one cursor through the bytes, and its helpers advance the
// same cursor. The timing functions replay the finished list through a SongClock, which turns
// ticks into seconds with the timer's rounded period.
constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr double kPitClockHz = static_cast<double>(kPitClock);

// Steps through the events in playing order, keeping the time of the current one and the
// timer period in force after it.
class SongClock {
  public:
    // The given division counts only from the first tempo event on; until then the sequencer's
    // starting pace applies.
    explicit SongClock(uint16_t division)
        : division_(division),
          period_(TimerPeriodSeconds(kSequencerStartTempo, kSequencerStartDivision)) {}

    // Moves to `e` and returns its time.
    double Reach(const SongEvent& e) {
        // The gap before this event still runs at the old period, so the time is added before a
        // tempo event may change it. Events must come in tick order, as the difference is
        // unsigned.
        now_ += (e.tick - tick_) * period_;
        tick_ = e.tick;
        if (e.status == kMetaStatus && e.meta_type == kMetaTempo && e.data.size() >= 3) {
            period_ = TimerPeriodSeconds(ReadBig(e.data.data(), 3), division_);
        }
        return now_;
    }

    double Period() const { return period_; }

  private:
    uint16_t division_;
    double period_;
    double now_ = 0.0;
    uint32_t tick_ = 0;
};

}  // namespace

// Most significant byte first: 07 A1 20 gives 500000.
uint32_t ReadBig(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Succeeds only at an end-of-track event. On failure the events read so far stay in the list.
bool SongReader::ReadAll(std::vector<SongEvent>* events) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (pos_ < MidiSongSize) {
        uint32_t delta = 0;
        if (!ReadVlq(&delta)) return false;
        tick += delta;
        if (pos_ >= MidiSongSize) return false;
        uint8_t status = MidiSong[pos_];
        // A byte below 0x80 is already data: the previous status applies again and the byte is
        // left unread.
        if (status >= 0x80) {
            ++pos_;
            running = status;
        } else {
            status = running;
        }
        SongEvent e{tick, delta, status, {}, 0};
        if (status == kMetaStatus) {
            if (pos_ >= MidiSongSize) return false;
            e.meta_type = MidiSong[pos_++];
            if (!ReadBytes(&e.data)) return false;
            events->push_back(e);
            if (e.meta_type == kMetaEndOfTrack) return true;
        } else if (status == 0xF0 || status == 0xF7) {
            // Not stored, but its delta is already in `tick`, so later events keep their times.
            if (!ReadBytes(&e.data)) return false;
        } else {
            const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (pos_ + count > MidiSongSize) return false;
            e.data.assign(MidiSong + pos_, MidiSong + pos_ + count);
            pos_ += count;
            events->push_back(e);
        }
    }
    return false;
}

bool SongReader::ReadVlq(uint32_t* value) {
    // Seven bits per byte, the high bit meaning more follow: 83 60 gives 3 * 128 + 96 = 480.
    // `*value` must start at zero.
    for (int i = 0; i < 4; ++i) {
        if (pos_ >= MidiSongSize) return false;
        const uint8_t b = MidiSong[pos_++];
        *value = (*value << 7) | (b & 0x7F);
        if (b < 0x80) return true;
    }
    return false;
}

bool SongReader::ReadBytes(std::vector<uint8_t>* out) {
    uint32_t length = 0;
    if (!ReadVlq(&length) || pos_ + length > MidiSongSize) return false;
    out->assign(MidiSong + pos_, MidiSong + pos_ + length);
    pos_ += length;
    return true;
}

double TimerPeriodSeconds(uint32_t tempo, uint16_t division) {
    if (division == 0) return 65536.0 / kPitClockHz;
    const int32_t divisor = static_cast<int32_t>(tempo / 1000) * 1194 / division;
    // The integer steps matter: tempo 500000 at division 420 gives 597000 / 420 = 1421. Only 16
    // bits are kept, and 0 counts as 65536.
    const int period = divisor & 0xFFFF;
    return (period == 0 ? 65536 : period) / kPitClockHz;
}

std::vector<NoteSpan> NoteSpans(const std::vector<SongEvent>& events, uint16_t division) {
    std::vector<NoteSpan> spans;
    std::array<int, 16> open;
    open.fill(-1);
    SongClock clock(division);
    for (const SongEvent& e : events) {
        // Comes before the skip below, so that tempo events also reach the clock.
        const double now = clock.Reach(e);
        if (e.status < 0x80 || e.status >= 0xF0) continue;
        const int kind = e.status & 0xF0;
        const int channel = e.status & 0x0F;
        const bool on = kind == 0x90 && e.data[1] > 0;
        const bool off = kind == 0x80 || (kind == 0x90 && e.data[1] == 0);
        // A channel holds one note: a new note ends the open one, and a note off ends it whatever
        // its note number.
        if ((on || off) && open[channel] >= 0) {
            spans[open[channel]].end = now;
            open[channel] = -1;
        }
        if (on) {
            open[channel] = static_cast<int>(spans.size());
            spans.push_back({channel, e.data[0], now, now});
        }
    }
    return spans;
}

double PassSeconds(const std::vector<SongEvent>& events, uint16_t division) {
    SongClock clock(division);
    double end = 0.0;
    for (const SongEvent& e : events) end = clock.Reach(e);
    return end + clock.Period();
}

/*
 * Renders a song by alternating between the chip and the driver: samples are produced up to the
 * time of an event, then the event is played and affects what follows. The sequencer translates
 * MIDI messages into driver calls, and tempo events change the length of a tick for the events
 * after them. Driver state and tempo carry over from one pass to the next, as nothing is reset in
 * between.
 */
#include "tools/song_render/song_renderer.h"

#include <adplug/nemuopl.h>

#include <array>
#include <cmath>

#include "tools/song_render/fm_voices.h"

namespace {

constexpr double kTimerClock = 1193182.0;
// Tempo and division in force until the first tempo event, which also brings in the song's own
// division.
constexpr uint32_t kStartTempo = 500000;
constexpr uint16_t kStartDivision = 480;
constexpr int kChannels = 11;

// Maps MIDI channels straight to driver voices. volume_ remembers the last level sent on each
// channel, so that a note with the same velocity needs no register writes.
class Sequencer {
  public:
    Sequencer(FmVoices& fm, uint32_t mask) : fm_(fm), mask_(mask) {}

    // Sends one event to the driver; returns true when it set a new tempo into *tempo.
    bool Play(const MidiEvent& e, uint32_t* tempo, bool* rhythm) {
        if (e.status == 0xFF) return Meta(e, tempo, rhythm);
        if (e.status < 0x80 || e.status >= 0xF0) return false;
        const int channel = e.status & 0x0F;
        if (channel >= kChannels) return false;
        switch (e.status & 0xF0) {
            case 0x80:
                // A voice plays one note at a time, so the note number of a note-off is not looked
                // at.
                fm_.NoteStop(channel);
                break;
            case 0x90:
                NoteOn(channel, e.data[0], e.data[1]);
                break;
            case 0xA0:
                Pressure(channel, e.data[1]);
                break;
            case 0xD0:
                Pressure(channel, e.data[0]);
                break;
            case 0xE0:
                // The low seven bits come first: data bytes 0 and 64 give 8192, the centre
                // position.
                fm_.Bend(channel, e.data[1] * 128 + e.data[0]);
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void NoteOn(int channel, int note, int velocity) {
        if (velocity == 0) {
            fm_.NoteStop(channel);
            // No driver volume is 0 here; the zero just makes the next note-on send its velocity
            // again.
            volume_[channel] = 0;
            return;
        }
        if (volume_[channel] != velocity) {
            fm_.SetVolume(channel, velocity);
            volume_[channel] = velocity;
        }
        // The mask acts here alone. A masked voice still gets instruments, volumes and bends, but
        // is never keyed on and so stays silent.
        if (mask_ & (1u << channel)) fm_.NoteStart(channel, note);
    }

    void Pressure(int channel, int pressure) {
        fm_.SetVolume(channel, pressure);
        // Recorded so that the next note restores its own level: after velocity 100 and pressure
        // 60, a note at 100 differs from 60 and is sent.
        volume_[channel] = pressure;
    }

    bool Meta(const MidiEvent& e, uint32_t* tempo, bool* rhythm) {
        const auto& d = e.data;
        if (e.meta_type == 0x51 && d.size() >= 3) {
            *tempo = (d[0] << 16) | (d[1] << 8) | d[2];
            return true;
        }
        // Driver commands travel in sequencer-specific meta events: a three-byte prefix, a
        // two-byte command number, then the command's values from d[5] on.
        if (e.meta_type != 0x7F || d.size() < 6 || d[0] != 0 || d[1] != 0 || d[2] != 0x3F) {
            return false;
        }
        const int kind = (d[3] << 8) | d[4];
        if (kind == 1 && d.size() >= 6 + FmVoices::kInstrumentValues) {
            fm_.LoadInstrument(d[5], d.data() + 6);
        } else if (kind == 2) {
            *rhythm = *rhythm || d[5] != 0;
        } else if (kind == 3) {
            fm_.SetBendRange(d[5]);
        }
        return false;
    }

    FmVoices& fm_;
    uint32_t mask_;
    std::array<int, kChannels> volume_{};
};

}  // namespace

// Repeats the integer arithmetic of the timer set-up, so its truncation shows in the song's speed.
// Tempo 500000 and division 480 give 500 * 1194 / 480 = 1243 clocks, about 1.042 ms.
double TickSeconds(uint32_t tempo, uint16_t division) {
    if (division == 0) return 65536.0 / kTimerClock;
    const int32_t divisor = static_cast<int32_t>(tempo / 1000) * 1194 / division;
    // The timer's period has 16 bits, so larger values wrap: tempo 500000 with division 4 gives
    // 149250, which becomes 18178. A period of 0 counts as 65536.
    const int period = divisor & 0xFFFF;
    return (period == 0 ? 65536 : period) / kTimerClock;
}

RenderedSong RenderSong(const MidiSongData& song, const RenderOptions& options) {
    CNemuopl chip(options.rate);
    chip.init();
    FmVoices fm(chip);
    fm.Reset();
    Sequencer sequencer(fm, options.voice_mask);

    RenderedSong out;
    std::vector<int16_t> stereo;
    double now = 0.0;  // seconds of the event being played
    size_t rendered = 0;
    auto render_until = [&](double seconds) {
        // The target comes from the absolute time, not from a sum of rounded lengths, so rounding
        // errors do not build up over the song.
        const size_t target = static_cast<size_t>(std::llround(seconds * options.rate));
        if (target <= rendered) return;
        const size_t n = target - rendered;
        stereo.assign(n * 2, 0);
        chip.update(stereo.data(), static_cast<int>(n));
        // The chip delivers interleaved stereo pairs; the first of each pair becomes the mono
        // sample.
        for (size_t i = 0; i < n; ++i) out.samples.push_back(stereo[2 * i]);
        rendered = target;
    };

    uint32_t tempo = kStartTempo;
    double tick = TickSeconds(kStartTempo, kStartDivision);
    for (int pass = 0; pass < options.loops; ++pass) {
        const double pass_start = now;
        uint32_t last_tick = 0;
        for (const MidiEvent& e : song.events) {
            // The subtraction is unsigned, so the events must be in tick order.
            now += (e.tick - last_tick) * tick;
            last_tick = e.tick;
            render_until(now);
            if (sequencer.Play(e, &tempo, &out.rhythm_layout)) {
                tick = TickSeconds(tempo, song.division);
            }
        }
        now += (song.end_tick - last_tick) * tick;
        // The sequencer starts the song again one timer period after its end.
        now += tick;
        out.loop_seconds = now - pass_start;
    }
    // Renders the stretch from the last event to the end of the final pass.
    render_until(now);
    return out;
}

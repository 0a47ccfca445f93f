// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/pc/opl2/write_streams.h"

#include <adplug/nemuopl.h>

#include <algorithm>
#include <random>

#include "assets/song.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "pc/opl2/stream.h"
#include "sound/fm_driver.h"
#include "sound/music.h"
#include "tests/sound/port_log.h"
#include "tests/support/test_machine.h"

namespace {

// Seeded streams of writes. Each write goes at a frame a random pause after the one before
// (often none, so writes pile up in the chip's write buffer).
class SeededWrites {
  public:
    explicit SeededWrites(uint32_t seed) : random_(seed) {}

    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }

    void Pause(uint32_t most_frames) { frame_ += Below(most_frames + 1); }
    void Write(int reg, int value) {
        writes_.push_back({frame_, static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
    }
    void Reset() { writes_.push_back({frame_, 0, 0, true}); }

    const std::vector<TimedWrite>& writes() const { return writes_; }

  private:
    std::mt19937 random_;
    uint64_t frame_ = 0;
    std::vector<TimedWrite> writes_;
};

// The register offsets of the two operators of each channel.
constexpr int kOperatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// A random instrument on one channel: both operators' tremolo, vibrato, envelope type, key
// scaling, multiplier, level, rates and waveform, and the channel's feedback and algorithm.
// Levels are often at or near the quietest, where an operator's output is 0 or -1.
void RandomInstrument(SeededWrites& s, int channel) {
    for (int op = 0; op < 2; ++op) {
        const int offset = kOperatorOffset[channel] + 3 * op;
        s.Write(0x20 + offset, static_cast<int>(s.Below(256)));
        const int level = s.OneIn(3) ? 0x3F - static_cast<int>(s.Below(4)) : s.Below(64);
        s.Write(0x40 + offset, static_cast<int>(s.Below(4) << 6) | level);
        s.Write(0x60 + offset, static_cast<int>(s.Below(256)));
        s.Write(0x80 + offset, static_cast<int>(s.Below(256)));
        s.Write(0xE0 + offset, static_cast<int>(s.Below(256)));
    }
    s.Write(0xC0 + channel, static_cast<int>(s.Below(256)));
}

}  // namespace

Mismatch PlayBoth(const std::vector<TimedWrite>& writes, uint64_t tail) {
    CNemuopl reference(kAudioRate);
    opl2::Stream chip(kAudioRate);
    reference.init();
    constexpr uint64_t kPiece = 256;
    std::vector<int16_t> expected(2 * kPiece);
    std::vector<int16_t> actual(2 * kPiece);
    uint64_t done = 0;
    auto render_to = [&](uint64_t frame, Mismatch* found) {
        while (done < frame && found->frame < 0) {
            const int frames = static_cast<int>(std::min(kPiece, frame - done));
            reference.update(expected.data(), frames);
            chip.Render(actual.data(), frames);
            for (int i = 0; i < 2 * frames; ++i) {
                if (expected[i] != actual[i]) {
                    *found = {static_cast<int64_t>(done) + i / 2, i % 2, expected[i], actual[i]};
                    break;
                }
            }
            done += static_cast<uint64_t>(frames);
        }
    };
    Mismatch found;
    for (const TimedWrite& w : writes) {
        render_to(w.frame, &found);
        if (w.reset) {
            reference.init();
            chip.Reset();
        } else {
            reference.write(w.reg, w.value);
            chip.Write(w.reg, w.value);
        }
    }
    render_to(done + tail, &found);
    return found;
}

// The FM writes the game's sequencer makes while it plays the built-in song for `seconds`
// (a whole pass is 80 s), then with the music switched off and on again, and after a reset
// of the chip: each at the frame its machine time names.
std::vector<TimedWrite> SongWrites(uint32_t seconds) {
    std::vector<TimedWrite> writes;
    RunTestProgram([&] {
        RecordFmChip();
        FmInit(kFmPort);
        MusicInstallTimer();
        MusicSetLoop(1);
        MusicStart(MidiSong);
        auto play = [](MachineTime length) {
            const MachineTime start = Now();
            while (Now() - start < length) WaitForInterrupt();
        };
        play(seconds * kPitClock);
        SetMusicEnabled(0);
        play(2 * kPitClock);
        SetMusicEnabled(1);
        play(5 * kPitClock);
        FmReset();
        MusicRemoveTimer();
        int reg = -1;
        for (const PortWrite& w : PortLog) {
            if (w.port == kFmPort) reg = w.value;
            if (w.port == kFmPort + 1 && reg >= 0) {
                writes.push_back(
                    {w.when * kAudioRate / kPitClock, static_cast<uint8_t>(reg), w.value});
            }
        }
        return 0;
    });
    return writes;
}

// Notes on random channels with random instruments and frequencies, key-on and key-off storms
// without a sample between, the rhythm section switched on and off with its drums keyed, the
// depth and note-select bits, and pauses long enough for envelopes to die out.
std::vector<TimedWrite> NoteStream(uint32_t seed, int events) {
    SeededWrites s(seed);
    for (int channel = 0; channel < 9; ++channel) RandomInstrument(s, channel);
    for (int i = 0; i < events; ++i) {
        const int channel = static_cast<int>(s.Below(9));
        switch (s.Below(12)) {
            case 0:
                RandomInstrument(s, channel);
                break;
            case 1:
                s.Write(0xBD, static_cast<int>(s.Below(256)));
                break;
            case 2:
                s.Write(0x08, static_cast<int>(s.Below(256)));
                break;
            case 3:
                for (int k = 0; k < 40; ++k) {
                    s.Write(0xB0 + static_cast<int>(s.Below(9)), static_cast<int>(s.Below(64)));
                }
                break;
            case 4:
                s.Pause(kAudioRate * 3);
                break;
            default:
                s.Write(0xA0 + channel, static_cast<int>(s.Below(256)));
                s.Write(0xB0 + channel, static_cast<int>(s.Below(64)));
                break;
        }
        s.Pause(s.OneIn(3) ? 0 : 2000);
    }
    return s.writes();
}

// Any value to any register number, now and then a reset.
std::vector<TimedWrite> AnyRegisterStream(uint32_t seed, int events) {
    SeededWrites s(seed);
    for (int i = 0; i < events; ++i) {
        s.Write(static_cast<int>(s.Below(256)), static_cast<int>(s.Below(256)));
        if (s.OneIn(4000)) s.Reset();
        s.Pause(s.OneIn(2) ? 0 : 300);
    }
    return s.writes();
}

std::vector<TimedWrite> FullQueueStream(uint32_t seed) {
    SeededWrites s(seed);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2500; ++i) {
            const int channel = static_cast<int>(s.Below(9));
            if (s.OneIn(6)) {
                RandomInstrument(s, channel);
            } else {
                s.Write(0xA0 + channel, static_cast<int>(s.Below(256)));
                s.Write(0xB0 + channel, static_cast<int>(s.Below(64)));
            }
        }
        s.Pause(kAudioRate);
    }
    return s.writes();
}

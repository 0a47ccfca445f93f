// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in song as the FM sequencer reads it: header, tempo, instruments, layout, bends,
// pressure, channels and length.
#include "assets/song.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/assets/song_events.h"

namespace {

// Reads the built-in song and checks its raw header bytes and its decoded events against the
// values and limits set here. The fixture parses the whole track anew for each of its tests, which
// then pick events out of the list by status byte or by SequencerKind. A message's channel number
// is also its voice number, so the per-voice arrays are indexed by the low half of the status.
constexpr uint16_t kDivision = 420;
constexpr uint32_t kTempo = 500000;
constexpr int kVoices = 9;
constexpr int kInstrumentValues = 28;
constexpr uint16_t kBendCentre = 0x2000;

// A sequencer-specific event of this system's FM sequencer: its kind, or -1.
int SequencerKind(const SongEvent& e) {
    // Six bytes are the three-byte prefix, two for the kind and at least one value, so callers may
    // read data[5] once a kind is returned.
    if (e.status != 0xFF || e.meta_type != 0x7F || e.data.size() < 6) return -1;
    if (e.data[0] != 0x00 || e.data[1] != 0x00 || e.data[2] != 0x3F) return -1;
    return (e.data[3] << 8) | e.data[4];
}

bool IsChannelMessage(const SongEvent& e) {
    return e.status >= 0x80 && e.status < 0xF0;
}

class Song : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. Tests can therefore count on a list
    // that is not empty and ends with the end-of-track event.
    void SetUp() override { ASSERT_TRUE(reader_.ReadAll(&events_)) << "track is malformed"; }

    SongReader reader_;
    std::vector<SongEvent> events_;
};

TEST(SongHeader, IsFormatZeroWithOneTrackAndDivision420) {
    // Fatal, because the checks below read into the track's chunk header.
    ASSERT_GT(MidiSongSize, kSongHeaderSize + kChunkHeaderSize);
    EXPECT_EQ(ReadBig(MidiSong, 4), 0x4D546864u);  // "MThd"
    EXPECT_EQ(ReadBig(MidiSong + 4, 4), 6u);
    EXPECT_EQ(ReadBig(MidiSong + 8, 2), 0u);
    EXPECT_EQ(ReadBig(MidiSong + 10, 2), 1u);
    EXPECT_EQ(ReadBig(MidiSong + 12, 2), kDivision);
    EXPECT_EQ(ReadBig(MidiSong + kSongHeaderSize, 4), 0x4D54726Bu);  // "MTrk"
    // The whole song lies within one 64 KB segment.
    EXPECT_LE(MidiSongSize, 0xFFFFu);
}

TEST_F(Song, TrackChunkEndsWithItsEndOfTrackEvent) {
    // The reader stops right behind the end-of-track event, so equality means that no bytes follow
    // it.
    EXPECT_EQ(reader_.Position(), MidiSongSize);
    EXPECT_EQ(ReadBig(MidiSong + kSongHeaderSize + 4, 4),
              MidiSongSize - kSongHeaderSize - kChunkHeaderSize);
}

TEST_F(Song, StartsWithTempo500000) {
    ASSERT_FALSE(events_.empty());
    const SongEvent& first = events_.front();
    EXPECT_EQ(first.tick, 0u);
    EXPECT_EQ(first.status, 0xFF);
    EXPECT_EQ(first.meta_type, 0x51);
    ASSERT_EQ(first.data.size(), 3u);
    EXPECT_EQ(ReadBig(first.data.data(), 3), kTempo);
    // Starts at 1, as the first event is the tempo itself. With a single tempo, the song's length
    // follows from its last tick alone.
    for (size_t i = 1; i < events_.size(); ++i) {
        EXPECT_FALSE(events_[i].status == 0xFF && events_[i].meta_type == 0x51)
            << "second tempo event at tick " << events_[i].tick;
    }
}

TEST_F(Song, SelectsMelodicLayoutAndBendRangeOneAtTheStart) {
    int layouts = 0;
    int ranges = 0;
    for (const SongEvent& e : events_) {
        const int kind = SequencerKind(e);
        if (kind == 2 || kind == 3) {
            EXPECT_EQ(e.tick, 0u);
            ASSERT_EQ(e.data.size(), 6u);
            EXPECT_EQ(e.data[5], kind == 2 ? 0 : 1);
            // The conditional picks the counter itself, not a copy, so the increment lands in
            // `layouts` or `ranges`.
            ++(kind == 2 ? layouts : ranges);
        }
    }
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(ranges, 1);
}

// Parameter limits of the 13 operator values (ksl, multiple, feedback, attack, sustain level,
// sustaining, decay, release, total level, tremolo, vibrato, key scale rate, modulation).
constexpr std::array<uint8_t, 13> kOperatorLimits = {3, 15, 7, 15, 15, 1, 15, 15, 63, 1, 1, 1, 1};

TEST_F(Song, LoadsAnInstrumentIntoEachVoiceAtTheStartAndMoreLater) {
    std::array<int, kVoices> at_start{};
    int later = 0;
    for (const SongEvent& e : events_) {
        if (SequencerKind(e) != 1) continue;
        // 34 bytes: prefix and kind, the voice, then 28 values. Fatal, since the reads below
        // depend on it.
        ASSERT_EQ(e.data.size(), 5u + 1u + kInstrumentValues);
        const uint8_t voice = e.data[5];
        // Fatal too, because `voice` indexes `at_start`.
        ASSERT_LT(voice, kVoices);
        const uint8_t* values = e.data.data() + 6;
        // Values 0 to 12 belong to the first operator and 13 to 25 to the second, so total level
        // (limit 63) is value 8 and value 21. The last two, 26 and 27, stand outside the
        // operators.
        for (int op = 0; op < 2; ++op) {
            for (size_t i = 0; i < kOperatorLimits.size(); ++i) {
                EXPECT_LE(values[op * 13 + i], kOperatorLimits[i]) << "value " << op * 13 + i;
            }
        }
        EXPECT_LE(values[26], 3);
        EXPECT_LE(values[27], 3);
        if (e.tick == 0) {
            ++at_start[voice];
        } else {
            ++later;
        }
    }
    // Exactly one each: a voice loaded twice at tick 0 fails as well as one left out.
    for (int v = 0; v < kVoices; ++v) EXPECT_EQ(at_start[v], 1) << "voice " << v;
    EXPECT_GE(later, 1);
}

// The setup events at the start come before any note, so the first notes already sound with
// their instruments.
TEST_F(Song, SetupEventsComeBeforeTheFirstChannelMessage) {
    bool channel_seen = false;
    for (const SongEvent& e : events_) {
        if (IsChannelMessage(e)) channel_seen = true;
        // The flag stays set, but only tick 0 is checked, as instruments may also be loaded later
        // in the song.
        if (channel_seen && e.tick == 0) {
            EXPECT_EQ(SequencerKind(e), -1) << "setup event after a channel message";
        }
    }
}

TEST_F(Song, ChannelMessagesUseVoicesZeroToEightOnly) {
    for (const SongEvent& e : events_) {
        if (IsChannelMessage(e)) {
            EXPECT_LT(e.status & 0x0F, kVoices) << "tick " << e.tick;
        }
    }
}

TEST_F(Song, HasPitchBendsAndEndsEveryVoiceUnbent) {
    // Sixteen entries, since the low half of a status reaches 15 although only nine voices are
    // checked. Starting at the centre lets a voice that is never bent pass.
    std::array<uint16_t, 16> bend;
    bend.fill(kBendCentre);
    int bends = 0;
    for (const SongEvent& e : events_) {
        if ((e.status & 0xF0) != 0xE0) continue;
        ++bends;
        // The low seven bits come first: data 0, 64 gives 64 * 128 = 8192, the centre.
        bend[e.status & 0x0F] = static_cast<uint16_t>(e.data[1] * 128 + e.data[0]);
    }
    EXPECT_GT(bends, 0);
    for (int v = 0; v < kVoices; ++v) EXPECT_EQ(bend[v], kBendCentre) << "voice " << v;
}

TEST_F(Song, HasExactlyOneChannelPressureEvent) {
    int count = 0;
    for (const SongEvent& e : events_) count += (e.status & 0xF0) == 0xD0 ? 1 : 0;
    EXPECT_EQ(count, 1);
}

// Every note is released before the song repeats, so none hangs over the restart.
TEST_F(Song, EveryNoteIsReleasedBeforeTheEnd) {
    std::array<bool, 16> sounding{};
    int notes = 0;
    for (const SongEvent& e : events_) {
        const int kind = e.status & 0xF0;
        const int channel = e.status & 0x0F;
        // A note on with velocity 0 counts as a release, as it does in NoteSpans.
        if (kind == 0x90 && e.data[1] > 0) {
            sounding[channel] = true;
            ++notes;
        } else if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) {
            sounding[channel] = false;
        }
    }
    EXPECT_GT(notes, 0);
    for (int v = 0; v < kVoices; ++v) EXPECT_FALSE(sounding[v]) << "voice " << v;
}

TEST_F(Song, LastsAtLeastAMinuteWithWaitsTheSequencerCanCount) {
    for (const SongEvent& e : events_) EXPECT_LE(e.delta, 0xFFFFu) << "tick " << e.tick;
    const SongEvent& end = events_.back();
    ASSERT_EQ(end.meta_type, 0x2F);
    // Nominal time, without the timer's rounding: 420 ticks last half a second, so a minute needs
    // 50400 ticks.
    const double seconds = static_cast<double>(end.tick) / kDivision * kTempo / 1e6;
    EXPECT_GE(seconds, 60.0);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in song as the player hears it: played by the game's own sequencer and FM driver
// on the headless machine, its sound rendered in lockstep with the virtual clock. Twice
// through it stays below full scale without long silences, even across the repeat; its notes
// are in key; each voice alone is audible without drowning the others and sounds the pitch
// its notes were written at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/song.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "sound/fm_driver.h"
#include "sound/music.h"
#include "tests/assets/audio_measures.h"
#include "tests/assets/song_events.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/program_start.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kVoices = 9;
// Channels from this one up are not played by the sequencer.
constexpr uint8_t kUnplayedChannel = 15;

constexpr double kMaxPeakDb = -1.0;
constexpr double kSilenceDb = -60.0;
constexpr double kMaxSilenceSeconds = 0.5;
constexpr double kMinVoiceBelowMixDb = -24.0;  // a voice alone, against the whole mix
constexpr double kMaxVoiceAboveMixDb = 3.0;
constexpr double kMinFundamentalShare = 0.9;
constexpr double kMaxBelowFundamentalShare = 0.1;

// The song's key, A minor with the raised seventh (G sharp), as pitch classes; the voices from
// kFirstDrumVoice up play drums.
constexpr std::array<int, 8> kKey = {0, 2, 4, 5, 7, 8, 9, 11};
constexpr int kFirstDrumVoice = 6;

bool InKey(int note) {
    return std::find(kKey.begin(), kKey.end(), note % 12) != kKey.end();
}

std::vector<SongEvent> SongEvents() {
    SongReader reader;
    std::vector<SongEvent> events;
    EXPECT_TRUE(reader.ReadAll(&events)) << "track is malformed";
    return events;
}

uint16_t SongDivision() {
    return static_cast<uint16_t>(ReadBig(MidiSong + kSongDivisionOffset, 2));
}

// The song with every channel message of the other voices moved to a channel the sequencer
// does not play: the voice sounds alone, at the song's pace and with all its instruments.
std::vector<uint8_t> SongOfOneVoice(const std::vector<SongEvent>& events, int voice) {
    std::vector<uint8_t> track;
    uint32_t tick = 0;
    for (const SongEvent& e : events) {
        AppendVlq(track, e.tick - tick);
        tick = e.tick;
        if (e.status == 0xFF) {
            track.push_back(e.status);
            track.push_back(e.meta_type);
            AppendVlq(track, static_cast<uint32_t>(e.data.size()));
        } else {
            const bool other = (e.status & 0x0F) != voice;
            track.push_back(other ? uint8_t((e.status & 0xF0) | kUnplayedChannel) : e.status);
        }
        track.insert(track.end(), e.data.begin(), e.data.end());
    }
    std::vector<uint8_t> song(MidiSong, MidiSong + kSongHeaderSize);
    AppendChunk(song, "MTrk", track);
    return song;
}

// What the game does with its music: the FM chip found and reset, the sequencer's timer
// installed, the song started looping; played for `playFor` from `*started` on.
int PlaySong(const uint8_t* song, MachineTime playFor, MachineTime* started) {
    StartMusic();
    *started = Now();
    MusicStart(song);
    while (Now() - *started < playFor) WaitForInterrupt();
    MusicRemoveTimer();
    return 0;
}

struct Played {
    std::vector<int16_t> stereo;  // interleaved, from the song's first tick on
    std::vector<int16_t> left;
};

// `passes` passes of `song` through the game's sequencer, from its first tick on.
Played Play(const uint8_t* song, int passes) {
    const double lead = TimerPeriodSeconds(kSequencerStartTempo, kSequencerStartDivision);
    const double seconds = passes * PassSeconds(SongEvents(), SongDivision());
    const auto playFor = static_cast<MachineTime>(std::ceil((lead + seconds) * kPitClock));
    MachineTime started = 0;
    std::vector<int16_t> stereo;
    EXPECT_EQ(RunTestProgramWithAudio([&] { return PlaySong(song, playFor, &started); }, &stereo),
              0);
    const double origin = static_cast<double>(started) / kPitClock + lead;
    const size_t first = static_cast<size_t>(std::llround(origin * kAudioRate));
    const size_t frames = static_cast<size_t>(std::llround(seconds * kAudioRate));
    Played played;
    EXPECT_GE(stereo.size() / 2, first + frames) << "the run ended before the song did";
    if (stereo.size() / 2 < first + frames) return played;
    played.stereo.assign(stereo.begin() + 2 * first, stereo.begin() + 2 * (first + frames));
    for (size_t i = 0; i < played.stereo.size(); i += 2) played.left.push_back(played.stereo[i]);
    return played;
}

TEST(SongPlayback, EveryMelodicNoteIsInKey) {
    for (const NoteSpan& n : NoteSpans(SongEvents(), SongDivision())) {
        if (n.channel >= kFirstDrumVoice) continue;
        EXPECT_TRUE(InKey(n.note))
            << "note " << n.note << " on voice " << n.channel << " at " << n.start << " s";
    }
}

TEST(SongPlayback, TwiceThroughStaysBelowFullScaleWithoutLongSilences) {
    const Played mix = Play(MidiSong, 2);
    ASSERT_FALSE(mix.left.empty());
    EXPECT_LE(ToDb(Peak(mix.stereo)), kMaxPeakDb);
    EXPECT_EQ(ClippedSamples(mix.stereo), 0);
    EXPECT_LE(LongestSilence(mix.left, kAudioRate, kSilenceDb), kMaxSilenceSeconds);
}

class VoicePlayback : public ::testing::TestWithParam<int> {};

TEST_P(VoicePlayback, IsAudibleWithoutDominatingAndSoundsItsWrittenPitch) {
    const int voice = GetParam();
    const std::vector<SongEvent> events = SongEvents();
    const std::vector<NoteSpan> notes = NoteSpans(events, SongDivision());
    ASSERT_TRUE(std::any_of(notes.begin(), notes.end(),
                            [voice](const NoteSpan& n) { return n.channel == voice; }));
    // The mix's level over one pass: the second pass plays the same notes at the same level.
    const Played mix = Play(MidiSong, 1);
    const std::vector<uint8_t> song = SongOfOneVoice(events, voice);
    const Played alone = Play(song.data(), 1);
    ASSERT_FALSE(mix.left.empty());
    ASSERT_FALSE(alone.left.empty());

    const double against_mix =
        ToDb(ActiveRms(alone.left, kAudioRate, notes, voice)) - ToDb(Rms(mix.left));
    EXPECT_GE(against_mix, kMinVoiceBelowMixDb) << "the voice is too quiet";
    EXPECT_LE(against_mix, kMaxVoiceAboveMixDb) << "the voice drowns the others";
    if (voice >= kFirstDrumVoice) return;
    const PitchReport pitch = CheckPitch(alone.left, kAudioRate, notes, voice);
    if (pitch.notes == 0) return;
    EXPECT_GE(pitch.fundamental_present, kMinFundamentalShare)
        << "of " << pitch.notes << " notes, the written fundamental is missing in some";
    EXPECT_LE(pitch.below_fundamental, kMaxBelowFundamentalShare)
        << "of " << pitch.notes << " notes, some sound an octave low";
}

INSTANTIATE_TEST_SUITE_P(EachVoice, VoicePlayback, ::testing::Range(0, kVoices));

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer: reading a song in place with running status and meta events, the delays it
// answers, looping, the music switch, its pace on the timer, and the built-in song.
#include "sound/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "assets/song.h"
#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "tests/sound/port_log.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/program_start.h"
#include "tests/support/test_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Writes = std::vector<std::pair<int, int>>;

// Two tracks at division 96 and 500,000 us a quarter (timer divisor 6218):
//   track 0: t 0 tempo, t 0 instrument for voice 0, t 10 note on 60, t 15 the same note
//            on with velocity 0 by running status, t 35 end;
//   track 1: t 3 program change, t 7 note on 64 on channel 1, a note on channel 11, a
//            system exclusive and a text event, t 307 note off, end.
Bytes FixtureSong() {
    Bytes track0 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF,
                    0x7F, 0x22, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x00};
    for (int i = 0; i < 28; ++i) track0.push_back(uint8_t(i % 5));
    AppendBytes(track0, {0x0A, 0x90, 0x3C, 0x64, 0x05, 0x3C, 0x00, 0x14, 0xFF, 0x2F, 0x00});
    Bytes track1 = {0x03, 0xC1, 0x05, 0x04, 0x91, 0x40, 0x50, 0x00, 0x9B, 0x30, 0x40,
                    0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7, 0x00, 0xFF, 0x01, 0x02, 0x41,
                    0x42, 0x82, 0x2C, 0x81, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    Bytes song;
    AppendChunk(song, "MThd", {0x00, 0x01, 0x00, 0x02, 0x00, 0x60});
    AppendChunk(song, "MTrk", track0);
    AppendChunk(song, "MTrk", track1);
    return song;
}

Bytes g_song;

struct Tick {
    uint16_t delay;
    Writes writes;
};

// Starts the song with the timer installed but held off, so that the test calls the
// sequencer itself, one call a tick.
void StartHeldOff(uint8_t loop) {
    RecordFmChip();
    FmInit(kFmPort);
    MusicInstallTimer();
    MusicSetLoop(loop);
    DisableInterrupts();
    EXPECT_TRUE(MusicStart(g_song.data()));
}

Tick NextTick() {
    PortLog.clear();
    uint16_t delay = SequencerTick();
    return {delay, FmRegisterWrites()};
}

std::vector<int> Registers(const Writes& writes) {
    std::vector<int> registers;
    for (const auto& write : writes) registers.push_back(write.first);
    return registers;
}

bool KeysOn(const Writes& writes, int voice) {
    for (const auto& [reg, value] : writes) {
        if (reg == 0xB0 + voice && (value & 0x20)) return true;
    }
    return false;
}

TEST(Sequencer, EventsArePlayedAtTheirTicksAcrossTracks) {
    g_song = FixtureSong();
    std::vector<Tick> ticks;
    RunTestProgram([&] {
        StartHeldOff(1);
        for (int i = 0; i < 9; ++i) ticks.push_back(NextTick());
        MusicRemoveTimer();
        return 0;
    });
    ASSERT_EQ(ticks.size(), 9u);
    std::vector<uint16_t> delays;
    for (const Tick& t : ticks) delays.push_back(t.delay);
    // t 0 -> 3 -> 7 -> 10 -> 15 -> 35 -> 307, then one period to the start and again.
    EXPECT_EQ(delays, (std::vector<uint16_t>{3, 4, 3, 5, 20, 272, 1, 3, 4}));
    // The tempo and the instrument together at t 0: the instrument's 15 writes.
    EXPECT_EQ(ticks[0].writes.size(), 15u);
    EXPECT_TRUE(ticks[1].writes.empty());
    // Channel 1's note with its volume; channel 11, the system exclusive and the text
    // event are stepped over.
    EXPECT_EQ(ticks[2].writes.size(), 4u);
    EXPECT_TRUE(KeysOn(ticks[2].writes, 1));
    EXPECT_EQ(ticks[3].writes.size(), 4u);
    EXPECT_TRUE(KeysOn(ticks[3].writes, 0));
    // Velocity 0 by running status releases the note.
    ASSERT_EQ(ticks[4].writes.size(), 1u);
    EXPECT_EQ(ticks[4].writes[0].first, 0xB0);
    EXPECT_EQ(ticks[4].writes[0].second & 0x20, 0);
    EXPECT_TRUE(ticks[5].writes.empty());
    ASSERT_EQ(ticks[6].writes.size(), 1u);
    EXPECT_EQ(ticks[6].writes[0].first, 0xB1);
    // After the loop the instrument is sent again (at the voice's volume of now).
    EXPECT_EQ(Registers(ticks[7].writes), Registers(ticks[0].writes));
}

TEST(Sequencer, WithoutLoopTheSongStopsAtItsEnd) {
    g_song = FixtureSong();
    std::vector<Tick> ticks;
    RunTestProgram([&] {
        StartHeldOff(0);
        for (int i = 0; i < 10; ++i) ticks.push_back(NextTick());
        MusicRemoveTimer();
        return 0;
    });
    for (size_t i = 6; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].delay, 1) << i;
        if (i > 6) {
            EXPECT_TRUE(ticks[i].writes.empty()) << i;
        }
    }
}

TEST(Sequencer, StartingNeedsTheTimer) {
    g_song = FixtureSong();
    bool started;
    RunTestProgram([&] {
        RecordFmChip();
        MusicRemoveTimer();
        started = MusicStart(g_song.data());
        return 0;
    });
    EXPECT_FALSE(started);
}

TEST(Sequencer, TheMusicSwitchSilencesWithoutStoppingTheSong) {
    g_song = FixtureSong();
    Writes off, on;
    std::vector<Tick> ticks;
    RunTestProgram([&] {
        StartHeldOff(1);
        MusicOn = 1;
        ticks.push_back(NextTick());
        ticks.push_back(NextTick());
        PortLog.clear();
        SetMusicEnabled(0);
        off = FmRegisterWrites();
        ticks.push_back(NextTick());
        ticks.push_back(NextTick());
        PortLog.clear();
        SetMusicEnabled(1);
        SetMusicEnabled(1);
        on = FmRegisterWrites();
        ticks.push_back(NextTick());
        MusicRemoveTimer();
        return 0;
    });
    EXPECT_EQ(MusicOn, 1);
    // Off: every melodic voice's volume to 0 and its note released.
    EXPECT_EQ(off.size(), 9u * 3u);
    for (int voice = 0; voice < 9; ++voice) EXPECT_FALSE(KeysOn(off, voice));
    // While off the notes are not played, but the song goes on at its pace.
    EXPECT_EQ(ticks[2].delay, 3);
    EXPECT_TRUE(ticks[2].writes.empty());
    EXPECT_EQ(ticks[3].delay, 5);
    EXPECT_TRUE(ticks[3].writes.empty());
    // On: the volumes come back (once), the notes do not.
    EXPECT_EQ(on.size(), 9u * 2u);
    for (int voice = 0; voice < 9; ++voice) EXPECT_FALSE(KeysOn(on, voice));
    EXPECT_EQ(ticks[4].delay, 20);
}

// One track at division 480 and 96,000 us a quarter (timer divisor 238, about 200 us a
// tick): a note on channel 0 every tick, its velocity alternating between 100 and 50, so
// that a change of the channel's volume is due on every tick.
Bytes BusySong() {
    Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x01, 0x77, 0x00, 0x00, 0x90, 0x3C, 0x64};
    for (int i = 0; i < 4000; ++i) AppendBytes(track, {0x01, 0x3C, uint8_t(i % 2 ? 0x64 : 0x32)});
    AppendBytes(track, {0x00, 0xFF, 0x2F, 0x00});
    Bytes song;
    AppendChunk(song, "MThd", {0x00, 0x00, 0x00, 0x01, 0x01, 0xE0});
    AppendChunk(song, "MTrk", track);
    return song;
}

// Whether voice 0 sounds after the logged writes: its note keyed on and its carrier (slot 3,
// register 43h) not fully attenuated.
bool VoiceZeroSounds(const Writes& writes) {
    int key_block = 0;
    int carrier_level = 0x3F;
    for (const auto& [reg, value] : writes) {
        if (reg == 0xB0) key_block = value;
        if (reg == 0x43) carrier_level = value & 0x3F;
    }
    return (key_block & 0x20) && carrier_level != 0x3F;
}

TEST(Sequencer, NoNoteSoundsOnceTheMusicIsSwitchedOffWhileTheSongPlays) {
    g_song = BusySong();
    std::vector<int> sounding_after_off;
    std::vector<int> silent_after_on;
    sounding_after_off.clear();
    silent_after_on.clear();
    RunTestProgram([&] {
        RecordFmChip();
        StartMusic();
        MusicOn = 1;
        MusicStart(g_song.data());
        PortLog.clear();
        // The switch at many points of the timer's period.
        for (int round = 0; round < 20; ++round) {
            MachineTime until = Now() + 1193 * 3 + 37 * round;
            while (Now() < until) WaitForInterrupt();
            SetMusicEnabled(0);
            until = Now() + 1193 * 2;
            while (Now() < until) WaitForInterrupt();
            if (VoiceZeroSounds(FmRegisterWrites())) sounding_after_off.push_back(round);
            SetMusicEnabled(1);
            until = Now() + 1193 * 2;
            while (Now() < until) WaitForInterrupt();
            if (!VoiceZeroSounds(FmRegisterWrites())) silent_after_on.push_back(round);
        }
        MusicRemoveTimer();
        return 0;
    });
    EXPECT_TRUE(sounding_after_off.empty()) << sounding_after_off.size() << " rounds";
    // Switched on again, the next notes are heard.
    EXPECT_TRUE(silent_after_on.empty()) << silent_after_on.size() << " rounds";
}

TEST(Sequencer, TheTimerPacesTheSongAtItsTempoAndTheTickCountKeepsItsRate) {
    g_song = FixtureSong();
    std::vector<MachineTime> keys_on;
    MachineTime bios_ticks_took;
    keys_on.clear();
    RunTestProgram([&] {
        RecordFmChip();
        StartMusic();
        PortLog.clear();
        uint16_t start = TickCount();
        while (TickCount() == start) WaitForInterrupt();
        MachineTime first_tick = Now();
        start = TickCount();
        MusicStart(g_song.data());
        while (TicksBetween(start, TickCount()) < 36) WaitForInterrupt();
        bios_ticks_took = Now() - first_tick;
        MusicRemoveTimer();
        int reg = -1;
        for (const PortWrite& w : PortLog) {
            if (w.port == 0x388) reg = w.value;
            if (w.port == 0x389 && reg >= 0xB0 && reg <= 0xB1 && (w.value & 0x20)) {
                keys_on.push_back(w.when);
            }
        }
        return 0;
    });
    // Each pass of the song: channel 1 at t 7, channel 0 at t 10; 307 ticks of 6218 clocks
    // and one more period to the start (about 1.6 s a pass).
    ASSERT_GE(keys_on.size(), 4u);
    const double period = 6218.0;
    EXPECT_NEAR(double(keys_on[1] - keys_on[0]), 3 * period, 100.0);
    EXPECT_NEAR(double(keys_on[2] - keys_on[0]), 308 * period, 100.0);
    EXPECT_NEAR(double(keys_on[3] - keys_on[1]), 308 * period, 100.0);
    // 36 BIOS ticks of 65,536 clocks each, give or take one of the music's periods.
    EXPECT_NEAR(double(bios_ticks_took), 36.0 * 65536, period);
}

// The song's first tick sets the layout (every slot's registers) and loads the nine
// instruments; a later tick that writes the same registers is the song starting again.
bool StartsLikeTheSong(const Writes& writes, const Writes& first) {
    const size_t layout_and_instruments = 9 * 8 + 9 * 7 + 1 + 9 * 15;
    if (writes.size() < layout_and_instruments) return false;
    std::vector<int> a = Registers(writes);
    std::vector<int> b = Registers(first);
    return std::equal(a.begin(), a.begin() + layout_and_instruments, b.begin());
}

TEST(Sequencer, TheBuiltInSongPlaysEveryChannelAndRepeats) {
    std::vector<uint16_t> delays;
    Writes first;
    int repeat_at;
    int voices_keyed;
    delays.clear();
    RunTestProgram([&] {
        RecordFmChip();
        StartMusic();
        DisableInterrupts();
        MusicStart(MidiSong);
        PortLog.clear();
        delays.push_back(SequencerTick());
        first = FmRegisterWrites();
        bool keyed[9] = {};
        repeat_at = -1;
        for (int i = 1; i < 200000 && repeat_at < 0; ++i) {
            PortLog.clear();
            delays.push_back(SequencerTick());
            Writes writes = FmRegisterWrites();
            for (int voice = 0; voice < 9; ++voice) keyed[voice] |= KeysOn(writes, voice);
            if (StartsLikeTheSong(writes, first)) repeat_at = i;
        }
        voices_keyed = 0;
        for (bool k : keyed) voices_keyed += k;
        MusicRemoveTimer();
        return 0;
    });
    EXPECT_GT(first.size(), 9u * 15u);
    EXPECT_EQ(voices_keyed, 9);
    ASSERT_GT(repeat_at, 0);
    uint32_t song_ticks = 0;
    for (int i = 0; i < repeat_at; ++i) {
        EXPECT_GE(delays[i], 1);
        EXPECT_LE(delays[i], 420);
        song_ticks += delays[i];
    }
    // 40 bars of four quarters at 420 ticks, and the period to the start.
    EXPECT_EQ(song_ticks, 40u * 4u * 420u + 1u);
}

// One track at division 96 whose chunk declares 8 bytes fewer than it holds, as the
// built-in song does with its last event: t 0 the instrument for voice 0, t 10 a note on
// 60, t 20 its note off and the end of the track, both past the declared end.
Bytes ShortChunkSong() {
    Bytes track = {0x00, 0xFF, 0x7F, 0x22, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x00};
    for (int i = 0; i < 28; ++i) track.push_back(uint8_t(i % 5));
    AppendBytes(track, {0x0A, 0x90, 0x3C, 0x64, 0x0A, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    Bytes song;
    AppendChunk(song, "MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60});
    AppendChunk(song, "MTrk", track);
    const size_t length_at = 14 + 7;
    song[length_at] = uint8_t(song[length_at] - 8);
    return song;
}

TEST(Sequencer, ATrackEndsAtItsEndEventNotAtItsChunksDeclaredLength) {
    g_song = ShortChunkSong();
    std::vector<Tick> ticks;
    RunTestProgram([&] {
        StartHeldOff(1);
        for (int i = 0; i < 5; ++i) ticks.push_back(NextTick());
        MusicRemoveTimer();
        return 0;
    });
    ASSERT_EQ(ticks.size(), 5u);
    std::vector<uint16_t> delays;
    for (const Tick& t : ticks) delays.push_back(t.delay);
    // t 0 -> 10 -> 20, the end and one period to the start, then the song again.
    EXPECT_EQ(delays, (std::vector<uint16_t>{10, 10, 1, 10, 10}));
    EXPECT_TRUE(KeysOn(ticks[1].writes, 0));
    // The note off past the declared end releases the note.
    ASSERT_EQ(ticks[2].writes.size(), 1u);
    EXPECT_EQ(ticks[2].writes[0].first, 0xB0);
    EXPECT_EQ(ticks[2].writes[0].second & 0x20, 0);
    EXPECT_EQ(Registers(ticks[3].writes), Registers(ticks[0].writes));
}

// One track at division 96: t 0 the instrument for voice 0 and a note on at velocity 100,
// held to t 400; t 410 a note on at velocity 50; t 500 the end.
Bytes LongNoteSong() {
    Bytes track = {0x00, 0xFF, 0x7F, 0x22, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x00};
    for (int i = 0; i < 28; ++i) track.push_back(uint8_t(i % 5));
    AppendBytes(track, {0x00, 0x90, 0x3C, 0x64, 0x83, 0x10, 0x80, 0x3C, 0x00, 0x0A, 0x90, 0x3E,
                        0x32, 0x5A, 0xFF, 0x2F, 0x00});
    Bytes song;
    AppendChunk(song, "MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60});
    AppendChunk(song, "MTrk", track);
    return song;
}

// The last value written to a register, or -1.
int LastWrite(const Writes& writes, int reg) {
    int value = -1;
    for (const auto& [r, v] : writes) {
        if (r == reg) value = v;
    }
    return value;
}

TEST(Sequencer, ALongNoteSwitchedOffIsNotHeardAgainWhenSwitchedOn) {
    g_song = LongNoteSong();
    Writes first, off, on, release, next;
    RunTestProgram([&] {
        StartHeldOff(1);
        MusicOn = 1;
        first = NextTick().writes;
        PortLog.clear();
        SetMusicEnabled(0);
        off = FmRegisterWrites();
        PortLog.clear();
        SetMusicEnabled(1);
        on = FmRegisterWrites();
        release = NextTick().writes;
        next = NextTick().writes;
        MusicRemoveTimer();
        return 0;
    });
    // Voice 0's carrier is slot 3 (register 43h); its key-on bit is in B0h.
    ASSERT_TRUE(KeysOn(first, 0));
    const int sounding_level = LastWrite(first, 0x43) & 0x3F;
    EXPECT_EQ(LastWrite(off, 0x43) & 0x3F, 0x3F);
    EXPECT_EQ(LastWrite(off, 0xB0) & 0x20, 0);
    // Switched on again: the level comes back, the note does not.
    EXPECT_EQ(LastWrite(on, 0x43) & 0x3F, sounding_level);
    EXPECT_FALSE(KeysOn(on, 0));
    EXPECT_EQ(LastWrite(release, 0xB0) & 0x20, 0);
    // The next note plays at its own velocity.
    EXPECT_TRUE(KeysOn(next, 0));
    EXPECT_GT(LastWrite(next, 0x43) & 0x3F, sounding_level);
}

TEST(Sequencer, TheBuiltInSongRunsAtItsTickRateWhileTheTickCountKeepsItsOwn) {
    std::vector<MachineTime> bursts;
    uint16_t ticks_in_five_seconds;
    bursts.clear();
    RunTestProgram([&] {
        RecordFmChip();
        StartMusic();
        PortLog.clear();
        MachineTime start = Now();
        uint16_t count = TickCount();
        MusicStart(MidiSong);
        while (Now() - start < 5 * kPitClock) WaitForInterrupt();
        ticks_in_five_seconds = TicksBetween(count, TickCount());
        MusicRemoveTimer();
        // Each call of the sequencer writes its registers in one burst, well within a period.
        MachineTime last = 0;
        for (const PortWrite& w : PortLog) {
            if (w.port == 0x388 && (bursts.empty() || w.when - last > 1000)) {
                bursts.push_back(w.when);
            }
            if (w.port == 0x388) last = w.when;
        }
        return 0;
    });
    // 18.2 ticks a second: 91 in five seconds.
    EXPECT_NEAR(ticks_in_five_seconds, 91, 1);
    // From the song's own tempo on (set by its first call), every call comes a whole number of
    // periods of 1421 clocks (about 840 a second) after the second one.
    ASSERT_GT(bursts.size(), 20u);
    for (size_t i = 2; i < bursts.size(); ++i) {
        MachineTime offset = (bursts[i] - bursts[1]) % 1421;
        EXPECT_TRUE(offset < 30 || offset > 1421 - 30) << i << ": " << offset;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The MIDI sequencer: reads the song in place through one position per track, sends the
// events that are due to the FM driver from the timer interrupt and answers with the timer
// periods until the next one. MIDI channel n plays on FM voice n.
#include "sound/music.h"

#include "pc/cpu.h"
#include "sound/fm_driver.h"
#include "sound/timer_service.h"

uint16_t MusicOn = 1;

namespace {

constexpr int kMaxTracks = 16;
constexpr int kChannels = 11;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kSysExStatus = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaSequencerSpecific = 0x7F;
constexpr int kTempoBytes = 3;
constexpr uint32_t kTrackEndedTime = 0x7FFFFFFF;

// Header fields, counted from the start of the file.
constexpr int kHeaderLengthOffset = 4;
constexpr int kHeaderTrackCountOffset = 10;
constexpr int kHeaderDivisionOffset = 12;
constexpr int kChunkHeadSize = 8;
constexpr int kChunkLengthOffset = 4;

// The sequencer-specific events of the FM instruments: manufacturer 00 00 3F, a 16-bit kind,
// then the payload.
constexpr uint8_t kManufacturer[3] = {0x00, 0x00, 0x3F};
constexpr uint32_t kKindOffset = 3;
constexpr uint32_t kPayloadOffset = 5;
constexpr uint16_t kKindInstrument = 1;
constexpr uint16_t kKindLayout = 2;
constexpr uint16_t kKindBendRange = 3;
constexpr int kInstrumentValues = 28;

// The tempo the timer runs at from the start until the song's own tempo event.
constexpr uint32_t kStartTempo = 500000;
constexpr uint16_t kStartDivision = 480;

enum ChannelClass : uint8_t {
    kNoteOff = 0,
    kNoteOn = 1,
    kKeyPressure = 2,
    kControlChange = 3,
    kProgramChange = 4,
    kChannelPressure = 5,
    kPitchBend = 6,
};

struct TrackState {
    const uint8_t* position;
    uint8_t status;
    uint32_t time;
};

struct Sequencer {
    bool timerInstalled;
    bool playing;
    bool ended;
    uint8_t loop;
    const uint8_t* song;
    uint16_t trackCount;
    uint16_t division;
    uint16_t currentTrack;
    uint32_t currentTime;
    TrackState tracks[kMaxTracks];
};

Sequencer Music = {};
uint16_t ChannelVolume[kChannels];

uint32_t ReadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t ReadBigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t ReadVariableLength(const uint8_t*& p) {
    uint32_t value = 0;
    uint8_t byte;
    do {
        byte = *p++;
        value = value << 7 | (byte & 0x7F);
    } while (byte & 0x80);
    return value;
}

uint16_t TempoDivisor(uint32_t microsecondsPerQuarter, uint16_t division) {
    if (division == 0) return 0;
    int32_t divisor = int32_t(microsecondsPerQuarter / 1000) * 1194 / division;
    return uint16_t(divisor);
}

void ParseSong() {
    const uint8_t* song = Music.song;
    Music.trackCount = ReadBigEndian16(song + kHeaderTrackCountOffset);
    if (Music.trackCount > kMaxTracks) Music.trackCount = kMaxTracks;
    Music.division = ReadBigEndian16(song + kHeaderDivisionOffset);
    const uint8_t* chunk = song + kChunkHeadSize + ReadBigEndian32(song + kHeaderLengthOffset);
    for (int i = 0; i < Music.trackCount; ++i) {
        TrackState& track = Music.tracks[i];
        track.position = chunk + kChunkHeadSize;
        chunk = track.position + ReadBigEndian32(chunk + kChunkLengthOffset);
        track.time = ReadVariableLength(track.position);
        track.status = *track.position;
    }
}

void SequencerSpecific(const uint8_t* data, uint32_t length) {
    if (length < kPayloadOffset + 1) return;
    for (int i = 0; i < 3; ++i) {
        if (data[i] != kManufacturer[i]) return;
    }
    uint16_t kind = ReadBigEndian16(data + kKindOffset);
    const uint8_t* payload = data + kPayloadOffset;
    if (kind == kKindInstrument && length >= kPayloadOffset + 1 + kInstrumentValues) {
        uint16_t values[kInstrumentValues];
        for (int i = 0; i < kInstrumentValues; ++i) values[i] = payload[1 + i];
        FmLoadInstrument(payload[0], values);
    } else if (kind == kKindLayout) {
        FmSetRhythmMode(payload[0] != 0);
    } else if (kind == kKindBendRange) {
        FmSetBendRange(payload[0]);
    }
}

// The position is at the meta event's type byte.
void MetaEvent(TrackState& track) {
    uint8_t type = *track.position++;
    if (type == kMetaTempo) {
        // A tempo event always has the length 3.
        const uint8_t* data = track.position + 1;
        uint32_t microseconds = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
        track.position = data + kTempoBytes;
        TimerSetRate(TempoDivisor(microseconds, Music.division));
        return;
    }
    uint32_t length = ReadVariableLength(track.position);
    const uint8_t* data = track.position;
    track.position += length;
    if (type == kEndOfTrack) {
        track.status = kEndOfTrack;
    } else if (type == kMetaSequencerSpecific) {
        SequencerSpecific(data, length);
    }
}

void SetChannelVolume(uint8_t channel, uint8_t value) {
    if (MusicOn) FmSetVolume(channel, value);
    ChannelVolume[channel] = value;
}

void NoteOn(uint8_t channel, uint8_t note, uint8_t velocity) {
    if (!MusicOn) {
        ChannelVolume[channel] = velocity;
        return;
    }
    if (velocity == 0) {
        FmNoteStop(channel);
        ChannelVolume[channel] = 0;
        return;
    }
    if (ChannelVolume[channel] != velocity) {
        FmSetVolume(channel, velocity);
        ChannelVolume[channel] = velocity;
    }
    FmNoteStart(channel, note);
}

// The position is at the message's first data byte.
void ChannelMessage(TrackState& track) {
    uint8_t channel = track.status & 0x0F;
    uint8_t kind = (track.status >> 4) & 0x07;
    const uint8_t* data = track.position;
    track.position += (kind == kProgramChange || kind == kChannelPressure) ? 1 : 2;
    if (channel >= kChannels) return;
    switch (kind) {
        case kNoteOff:
            FmNoteStop(channel);
            break;
        case kNoteOn:
            NoteOn(channel, data[0], data[1]);
            break;
        case kKeyPressure:
            SetChannelVolume(channel, data[1]);
            break;
        case kChannelPressure:
            SetChannelVolume(channel, data[0]);
            break;
        case kPitchBend:
            FmBend(channel, uint16_t(data[1] * 128 + data[0]));
            break;
        default:
            break;
    }
}

void StartPlaying() {
    ParseSong();
    Music.currentTrack = 0;
    Music.currentTime = 0;
    Music.ended = false;
    Music.playing = Music.trackCount > 0;
}

// Reads the current track's next delta time and moves on to the track whose event comes
// first; returns the ticks until it, or 0 when it is due now.
uint16_t NextEvent() {
    TrackState& current = Music.tracks[Music.currentTrack];
    if (current.status == kEndOfTrack) {
        current.time = kTrackEndedTime;
    } else {
        current.time += ReadVariableLength(current.position);
    }
    uint16_t chosen = 0;
    for (uint16_t i = 1; i < Music.trackCount; ++i) {
        const TrackState& track = Music.tracks[i];
        if (track.status == kEndOfTrack) continue;
        if (Music.tracks[chosen].status == kEndOfTrack || track.time < Music.tracks[chosen].time) {
            chosen = i;
        }
    }
    const TrackState& next = Music.tracks[chosen];
    if (next.status == kEndOfTrack) {
        if (!Music.loop) {
            Music.ended = true;
            Music.playing = false;
            TimerSetRate(0);
            return 0;
        }
        StartPlaying();
        return 1;
    }
    uint16_t delay = uint16_t(next.time - Music.currentTime);
    Music.currentTime = next.time;
    Music.currentTrack = chosen;
    return delay;
}

}  // namespace

void MusicInstallTimer() {
    if (Music.timerInstalled) return;
    TimerServiceInstall(SequencerTick);
    Music.timerInstalled = true;
}

void MusicSetLoop(uint8_t flag) {
    Music.loop = flag;
}

bool MusicStart(const uint8_t* song) {
    if (!Music.timerInstalled) return false;
    Music.song = song;
    for (uint16_t& volume : ChannelVolume) volume = 0;
    StartPlaying();
    TimerSetRate(TempoDivisor(kStartTempo, kStartDivision));
    TimerSetCountdown(1);
    return true;
}

void MusicRemoveTimer() {
    if (!Music.timerInstalled) return;
    TimerServiceRemove();
    Music.timerInstalled = false;
}

void SetMusicEnabled(uint16_t on) {
    on = on != 0 ? 1 : 0;
    if (on == MusicOn) return;
    // The sequencer reads the switch at every event, and the timer interrupt runs it between
    // the voices' changes here: it sees the new value first, so no note it starts meanwhile
    // sounds with the music off, and no velocity it keeps meanwhile is lost for the restore.
    MusicOn = on;
    for (uint8_t channel = 0; channel < kChannels; ++channel) {
        const bool enabled = SaveAndDisableInterrupts();
        if (on) {
            FmSetVolume(channel, ChannelVolume[channel]);
        } else {
            FmSetVolume(channel, 0);
            FmNoteStop(channel);
        }
        RestoreInterrupts(enabled);
    }
}

uint16_t SequencerTick() {
    if (!Music.playing) return 1;
    uint16_t delay;
    do {
        TrackState& track = Music.tracks[Music.currentTrack];
        if (*track.position >= 0x80) track.status = *track.position++;
        if (track.status == kSysExStatus || track.status == kSysExContinuation) {
            uint32_t length = ReadVariableLength(track.position);
            track.position += length;
        } else if (track.status == kMetaStatus) {
            MetaEvent(track);
        } else {
            ChannelMessage(track);
        }
        delay = NextEvent();
    } while (delay == 0 && !Music.ended);
    return delay == 0 ? 1 : delay;
}

void ResetMusic() {
    MusicOn = 1;
    Music = {};
    for (uint16_t& volume : ChannelVolume) volume = 0;
}

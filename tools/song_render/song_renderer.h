// Plays a song through the FM driver model into an emulated OPL chip, event by event at the
// sequencer's timer rate, and returns the chip's output.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song_render/midi_events.h"

struct RenderOptions {
    int rate = 44100;
    int loops = 1;
    uint32_t voice_mask = 0x1FF;  // voices whose notes are started
};

struct RenderedSong {
    std::vector<int16_t> samples;  // mono
    double loop_seconds = 0.0;     // length of one pass of the song
    bool rhythm_layout = false;    // the song asked for the rhythm layout, which is not modelled
};

RenderedSong RenderSong(const MidiSongData& song, const RenderOptions& options);

// Seconds of one timer period for a tempo (microseconds per quarter note) and division, as the
// sequencer programs the timer.
double TickSeconds(uint32_t tempo, uint16_t division);

// SPDX-License-Identifier: GPL-2.0-or-later
// The audio output: a queue of timestamped device events filled on the CPU thread, played
// back by RenderAudio on the host's audio thread (or in step with the virtual clock). The FM
// chip is Nuked OPL3 (pc/nuked_opl); the DSP's bytes are resampled from the card's
// rate by linear interpolation. Both are mixed to 16-bit stereo through a soft limiter, so
// loud passages bend instead of clipping. A sample that is cut off, and the DSP's speaker
// when it is switched, fade over 2 ms instead of stepping, so neither clicks.
#include "pc/private/mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/nuked_opl/nuked_opl.h"

namespace {

enum class EventKind : uint8_t { kFmWrite, kPcmStart, kPcmStop, kSpeaker };

struct AudioEvent {
    uint64_t frame;  // the output frame before which it takes effect
    EventKind kind;
    uint8_t reg;
    uint8_t value;
    uint32_t period_us;
    std::vector<uint8_t> pcm;
};

// Events this far behind the newest one are dropped: nobody is rendering (a headless run
// without audio capture, a host without a sound device), and the queue stays small.
constexpr uint64_t kMaxQueuedFrames = uint64_t{kAudioRate} * 10;
constexpr uint64_t kResyncFrames = kAudioRate / 10;
// A render position this far off its place is brought back gently: each buffer plays up to
// 1/kSlewShare more or fewer frames of machine time than it holds (a frame held or left out
// here and there), so a device whose clock runs a little fast or slow never runs the lead dry.
constexpr int64_t kSlewFromFrames = kAudioRate / 1000;
constexpr int kSlewShare = 8;

// Gains in 1/256: the FM chip's full scale is rarely reached by a few voices, the samples
// use their whole 8-bit range.
constexpr int32_t kFmGain = 320;
constexpr int32_t kPcmGain = 160;
constexpr int32_t kLimiterHeadroom = 32767 - kLimiterKnee;

uint64_t FrameOf(MachineTime t) {
    return t * kAudioRate / kPitClock;
}

using SteadyClock = std::chrono::steady_clock;

// Shared between the CPU thread and the audio thread, under `g_queue_mutex`.
std::mutex g_queue_mutex;
std::deque<AudioEvent> g_queue;
uint64_t g_cursor = 0;        // the frame the next RenderAudio starts at
bool g_reset_pending = true;  // the machine was reset: the renderer starts afresh
// Clock-following: machine time as last seen on the CPU thread, the host's clock when it gives
// one, and whether the render position has been put in place behind it since the last reset.
bool g_published = false;
MachineTime g_published_time = 0;
SteadyClock::time_point g_published_at;
MachineTime (*g_host_clock)() = nullptr;
bool g_anchored = false;
uint64_t g_latency_frames = uint64_t{kAudioRate} * kAudioLatencyMs / 1000;
uint64_t g_fm_delay_frames = 0;  // clock-following only

std::atomic<bool> g_follows_clock{false};
std::atomic<uint64_t> g_late_events{0};

void Publish(MachineTime now) {
    if (!g_published || now > g_published_time) g_published_time = now;
    g_published_at = SteadyClock::now();
    g_published = true;
}

// Machine time now: the host's clock, or the CPU thread's last sighting carried forward.
MachineTime EstimatedMachineTime() {
    if (g_host_clock != nullptr) return g_host_clock();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - g_published_at);
    return g_published_time + static_cast<MachineTime>(elapsed.count()) * kPitClock / 1000000;
}

void Push(MachineTime when, AudioEvent event) {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    if (g_follows_clock) Publish(when);
    event.frame = FrameOf(when);
    if (g_follows_clock && event.kind == EventKind::kFmWrite) event.frame += g_fm_delay_frames;
    while (!g_queue.empty() && event.frame > g_queue.front().frame + kMaxQueuedFrames) {
        g_queue.pop_front();
    }
    // In frame order, after the events of the same frame: a sound card event goes before the
    // delayed FM writes still waiting.
    auto place = g_queue.end();
    while (place != g_queue.begin() && std::prev(place)->frame > event.frame) --place;
    g_queue.insert(place, std::move(event));
}

// Clock-following: how many frames of machine time the next `frames` output frames play, so
// that the render position keeps a fixed latency behind machine time. A position far off
// jumps into place (`*jumped`: the events it passes over count as skipped, not late).
int64_t FollowClock(int frames, bool* jumped) {
    *jumped = false;
    if (!g_published) return frames;
    const uint64_t now_frame = FrameOf(EstimatedMachineTime());
    const uint64_t target = now_frame > g_latency_frames ? now_frame - g_latency_frames : 0;
    const int64_t drift = static_cast<int64_t>(target - g_cursor);
    if (!g_anchored || drift > int64_t{kResyncFrames} || -drift > int64_t{kResyncFrames}) {
        g_cursor = target;
        g_anchored = true;
        *jumped = true;
        return frames;
    }
    if (drift < kSlewFromFrames && -drift < kSlewFromFrames) return frames;
    const int64_t most = frames / kSlewShare;
    return frames + (drift > most ? most : drift < -most ? -most : drift);
}

struct PcmVoice {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;  // in source bytes, 32.32 fixed point
    uint64_t step = 0;
    bool playing = false;
};

// The audio thread's side.
struct Renderer {
    nuked_opl::Chip fm{kAudioRate};
    PcmVoice pcm;
    PcmVoice fading;        // a sample cut off, dying away over kFadeFrames
    int32_t fade_left = 0;  // frames of `fading` still to play
    bool speaker = false;
    int32_t speaker_gain = 0;  // 0..kFadeFrames, following `speaker` a step a frame
    std::vector<AudioEvent> due;
    std::vector<int16_t> spare;  // a buffer that plays more frames than it holds
};

// The sample playing now goes on, fading out, beside whatever comes next.
void FadeOut(Renderer& r) {
    if (!r.pcm.playing) return;
    r.fading = std::move(r.pcm);
    r.pcm = PcmVoice{};
    r.fade_left = kFadeFrames;
}

Renderer& TheRenderer() {
    static Renderer renderer;
    return renderer;
}

void Apply(Renderer& r, AudioEvent& e) {
    switch (e.kind) {
        case EventKind::kFmWrite:
            r.fm.Write(e.reg, e.value);
            break;
        case EventKind::kPcmStart:
            FadeOut(r);
            r.pcm.bytes = std::move(e.pcm);
            r.pcm.position = 0;
            r.pcm.step = (uint64_t{1000000} << 32) / (uint64_t{e.period_us} * kAudioRate);
            r.pcm.playing = !r.pcm.bytes.empty();
            break;
        case EventKind::kPcmStop:
            FadeOut(r);
            break;
        case EventKind::kSpeaker:
            r.speaker = e.value != 0;
            break;
    }
}

// The DSP's output for the next frame, full scale +-32768.
int32_t NextPcm(PcmVoice& v) {
    if (!v.playing) return 0;
    if ((v.position >> 32) >= v.bytes.size()) {
        v.playing = false;
        return 0;
    }
    const size_t index = static_cast<size_t>(v.position >> 32);
    int32_t s0 = v.bytes[index] - 128;
    int32_t s1 = index + 1 < v.bytes.size() ? v.bytes[index + 1] - 128 : s0;
    int32_t fraction = static_cast<int32_t>((v.position >> 16) & 0xFFFF);
    v.position += v.step;
    return (s0 * 65536 + (s1 - s0) * fraction) / 256;
}

int16_t Limit(int32_t x) {
    int32_t magnitude = x < 0 ? -x : x;
    if (magnitude > kLimiterKnee) {
        int32_t over = magnitude - kLimiterKnee;
        magnitude = kLimiterKnee + static_cast<int32_t>(int64_t{over} * kLimiterHeadroom /
                                                        (over + kLimiterHeadroom));
    }
    return static_cast<int16_t>(x < 0 ? -magnitude : magnitude);
}

// The DSP's output for the next frame with the fading sample and the speaker applied.
int32_t NextEffect(Renderer& r) {
    int32_t pcm = NextPcm(r.pcm);
    if (r.fade_left > 0) {
        pcm += NextPcm(r.fading) * r.fade_left / kFadeFrames;
        --r.fade_left;
    }
    if (r.speaker && r.speaker_gain < kFadeFrames) ++r.speaker_gain;
    if (!r.speaker && r.speaker_gain > 0) --r.speaker_gain;
    return pcm * kPcmGain / 256 * r.speaker_gain / kFadeFrames;
}

void StartAfresh(Renderer& r) {
    r.fm.Reset();
    r.pcm.playing = false;
    r.fade_left = 0;
    r.speaker = false;
    r.speaker_gain = 0;
}

void Synthesize(Renderer& r, int16_t* stereo, int frames) {
    if (frames <= 0) return;
    r.fm.Render(stereo, frames);
    for (int i = 0; i < frames; ++i) {
        int32_t effect = NextEffect(r);
        for (int side = 0; side < 2; ++side) {
            int16_t& out = stereo[2 * i + side];
            out = Limit(out * kFmGain / 256 + effect);
        }
    }
}

void Reset() {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_queue.clear();
    g_reset_pending = true;
    g_cursor = FrameOf(Now());
    g_published = false;
    g_anchored = false;
}

void Advance(MachineTime now) {
    if (!g_follows_clock) return;
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    Publish(now);
}

MachineTime NextEvent() {
    return kNever;
}

}  // namespace

extern const Device MixerDevice = {"mixer", Reset, Advance, NextEvent};

void PostFmWrite(MachineTime when, uint8_t reg, uint8_t value) {
    Push(when, AudioEvent{0, EventKind::kFmWrite, reg, value, 0, {}});
}

void PostPcmStart(MachineTime when, std::vector<uint8_t> bytes, uint32_t period_us) {
    if (period_us == 0) return;
    Push(when, AudioEvent{0, EventKind::kPcmStart, 0, 0, period_us, std::move(bytes)});
}

void PostPcmStop(MachineTime when) {
    Push(when, AudioEvent{0, EventKind::kPcmStop, 0, 0, 0, {}});
}

void PostSpeaker(MachineTime when, bool on) {
    Push(when, AudioEvent{0, EventKind::kSpeaker, 0, on ? uint8_t{1} : uint8_t{0}, 0, {}});
}

void SetAudioFollowsClock(bool follows, uint32_t lead_ms, MachineTime (*clock)(),
                          uint32_t fm_delay_ms) {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_follows_clock = follows;
    g_latency_frames = uint64_t{kAudioRate} * lead_ms / 1000;
    g_fm_delay_frames = uint64_t{kAudioRate} * fm_delay_ms / 1000;
    g_host_clock = clock;
    g_anchored = false;
}

uint64_t AudioLateEvents() {
    return g_late_events;
}

int64_t AudioFramesDue(MachineTime now) {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    uint64_t frame = FrameOf(now);
    return frame > g_cursor ? static_cast<int64_t>(frame - g_cursor) : 0;
}

// Plays `frames` frames of machine time from `start` into `stereo`, each due event at its
// frame.
void PlayTimeline(Renderer& r, int16_t* stereo, int frames, uint64_t start, bool counts_late) {
    int done = 0;
    for (AudioEvent& e : r.due) {
        if (counts_late && e.frame < start) ++g_late_events;
        int at = e.frame <= start ? 0 : static_cast<int>(e.frame - start);
        Synthesize(r, stereo + 2 * done, at - done);
        done = at > done ? at : done;
        Apply(r, e);
    }
    Synthesize(r, stereo + 2 * done, frames - done);
    r.due.clear();
}

void RenderAudio(int16_t* stereo, int frames) {
    if (!stereo || frames <= 0) return;
    Renderer& r = TheRenderer();
    uint64_t start = 0;
    bool afresh = false;
    bool counts_late = false;
    int64_t timeline = frames;  // frames of machine time these output frames play
    {
        std::lock_guard<std::mutex> lock(g_queue_mutex);
        afresh = g_reset_pending;
        g_reset_pending = false;
        bool jumped = false;
        if (g_follows_clock) timeline = FollowClock(frames, &jumped);
        counts_late = g_follows_clock && !jumped && !afresh;
        start = g_cursor;
        g_cursor += static_cast<uint64_t>(timeline);
        while (!g_queue.empty() && g_queue.front().frame < g_cursor) {
            r.due.push_back(std::move(g_queue.front()));
            g_queue.pop_front();
        }
    }
    if (afresh) StartAfresh(r);
    if (timeline <= frames) {
        // Fewer frames of machine time: the last one is held for the rest.
        const int played = static_cast<int>(timeline);
        PlayTimeline(r, stereo, played, start, counts_late);
        for (int i = played > 0 ? played : 0; i < frames; ++i) {
            stereo[2 * i] = played > 0 ? stereo[2 * played - 2] : 0;
            stereo[2 * i + 1] = played > 0 ? stereo[2 * played - 1] : 0;
        }
        return;
    }
    // More: the extra frames at the end are left out.
    r.spare.resize(static_cast<size_t>(timeline) * 2);
    PlayTimeline(r, r.spare.data(), static_cast<int>(timeline), start, counts_late);
    std::copy(r.spare.begin(), r.spare.begin() + 2 * frames, stereo);
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The audio output in lockstep: FM notes and the DSP's samples rendered at the positions
// their machine times name, the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "tests/pc/port_helpers.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint16_t kBase = 0x220;
constexpr uint32_t kBuffer = 0x20000;

// What a test's program rendered (interleaved stereo), and the machine times it noted.
struct Recording {
    std::vector<int16_t> frames;
    MachineTime marked = 0;     // of the event the test looks for
    MachineTime anchor = 0;     // at the first buffer a device took
    MachineTime sample_at = 0;  // of a sample's start command
};

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetTestConfig(); }
};

uint64_t FrameOf(MachineTime t) {
    return t * kAudioRate / kPitClock;
}

// The first frame from `from` on whose left sample reaches `level`, or -1.
int64_t FirstLoudFrame(const std::vector<int16_t>& stereo, size_t from, int level) {
    for (size_t f = from; 2 * f < stereo.size(); ++f) {
        if (std::abs(stereo[2 * f]) >= level) return static_cast<int64_t>(f);
    }
    return -1;
}

int64_t LoudFrames(const std::vector<int16_t>& stereo, int level) {
    int64_t n = 0;
    for (size_t f = 0; 2 * f < stereo.size(); ++f) {
        if (std::abs(stereo[2 * f]) >= level) ++n;
    }
    return n;
}

double Rms(const std::vector<int16_t>& stereo, size_t from_frame) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 2 * from_frame; i < stereo.size(); ++i, ++n)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// A plain organ-like voice on channel 0, keyed on at `marked`, released 200 ms later.
void PlayNote(Recording& rec) {
    const uint8_t regs[][2] = {{0x01, 0x20}, {0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
                               {0xE0, 0x00}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77},
                               {0xE3, 0x00}, {0xC0, 0x08}, {0xA0, 0x98}};
    for (const auto& r : regs) FmWrite(r[0], r[1]);
    WaitMilliseconds(50);
    PortOut(0x388, 0xB0);
    rec.marked = Now();
    PortOut(0x389, 0x31);
    WaitMilliseconds(200);
    FmWrite(0xB0, 0x11);
    WaitMilliseconds(300);
}

int FmProgram(Recording& rec) {
    rec.frames.clear();
    PlayNote(rec);
    RenderDue(&rec.frames);
    return 0;
}

TEST_F(MixerTest, FmNoteSoundsFromItsKeyOn) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] { return FmProgram(rec); }), 0);
    size_t key_on = static_cast<size_t>(FrameOf(rec.marked) - FrameOf(0));
    ASSERT_GT(rec.frames.size(), 2 * (key_on + 8820));
    std::vector<int16_t> before(rec.frames.begin(),
                                rec.frames.begin() + 2 * static_cast<long>(key_on));
    EXPECT_EQ(LoudFrames(before, 1), 0);
    int64_t first = FirstLoudFrame(rec.frames, 0, 64);
    ASSERT_GE(first, 0);
    EXPECT_LE(first - static_cast<int64_t>(key_on), 8);
    std::vector<int16_t> held(rec.frames.begin() + 2 * static_cast<long>(key_on),
                              rec.frames.begin() + 2 * static_cast<long>(key_on + 8820));
    EXPECT_GT(Rms(held, 0), 1500.0);
    // Released: the voice dies away well before the end.
    EXPECT_LT(Rms(rec.frames, rec.frames.size() / 2 - 2000), 50.0);
}

TEST_F(MixerTest, LockstepOutputDoesNotDependOnHowItIsPulled) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] { return FmProgram(rec); }), 0);
    std::vector<int16_t> at_once = rec.frames;
    ASSERT_EQ(RunTestProgram([&] {
                  rec.frames.clear();
                  PlayNote(rec);
                  int64_t due = AudioFramesDue(Now());
                  rec.frames.resize(2 * static_cast<size_t>(due));
                  int64_t done = 0;
                  for (int chunk = 1; done < due; chunk = chunk * 3 % 997 + 1) {
                      int n = static_cast<int>(std::min<int64_t>(chunk, due - done));
                      RenderAudio(rec.frames.data() + 2 * done, n);
                      done += n;
                  }
                  return 0;
              }),
              0);
    EXPECT_EQ(rec.frames, at_once);
}

// Sets up the voice of PlayNote and keys it on `wait_ms` later, at `marked`, leaving it
// sounding; then renders `frames` frames.
void SetUpVoice() {
    const uint8_t regs[][2] = {{0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
                               {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77},
                               {0xC0, 0x08}, {0xA0, 0x98}};
    for (const auto& r : regs) FmWrite(r[0], r[1]);
}

void KeyOnAndRender(Recording& rec, uint32_t wait_ms, int frames) {
    SetUpVoice();
    WaitMilliseconds(wait_ms);
    PortOut(0x388, 0xB0);
    rec.marked = Now();
    PortOut(0x389, 0x31);
    rec.frames.assign(2 * static_cast<size_t>(frames), 0);
    RenderAudio(rec.frames.data(), frames);
}

TEST_F(MixerTest, ClockFollowingPlaysAFixedLatencyBehindMachineTime) {
    SetAudioFollowsClock(true);
    Recording rec;
    int status = RunTestProgram([&] {
        // Soon after the start: the position is put in place without waiting for a drift.
        KeyOnAndRender(rec, 40, 4410);
        return 0;
    });
    SetAudioFollowsClock(false);
    ASSERT_EQ(status, 0);
    // The render position was put 30 ms behind the key-on; the few microseconds of real
    // time since then can only bring the note earlier.
    int64_t latency = kAudioRate * kAudioLatencyMs / 1000;
    int64_t first = FirstLoudFrame(rec.frames, 0, 64);
    EXPECT_LE(first, latency + 8);
    EXPECT_GE(first, latency - kAudioRate / 100);
}

TEST_F(MixerTest, NewRunStartsFromSilence) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] {
                  KeyOnAndRender(rec, 500, 0);
                  WaitMilliseconds(100);
                  RenderDue(&rec.frames);
                  return 0;
              }),
              0);
    ASSERT_GT(Rms(rec.frames, rec.frames.size() / 2 - 1000), 500.0);
    ASSERT_EQ(RunTestProgram([&] {
                  rec.frames.clear();
                  WaitMilliseconds(100);
                  RenderDue(&rec.frames);
                  return 0;
              }),
              0);
    EXPECT_EQ(LoudFrames(rec.frames, 1), 0);
}

// Plays `bytes` bytes of a square wave at time constant 211, speaker on unless told.
// Sample bytes: a square wave of 20-byte halves, a steady level, and full scale flipping at
// every byte.
uint8_t SquareWave(uint32_t i) {
    return (i / 20) % 2 ? 0x20 : 0xE0;
}
uint8_t SteadyLevel(uint32_t) {
    return 0xE0;
}
uint8_t FullScale(uint32_t i) {
    return i % 2 ? 0 : 255;
}

// Puts `bytes` sample bytes in the DMA buffer, programs DMA channel 1 for them and sets the
// DSP to 22 kHz (time constant 211), with the speaker on when asked.
void PrepareSample(uint32_t bytes, uint8_t (*byte_at)(uint32_t), bool speaker) {
    DspReset(kBase);
    for (uint32_t i = 0; i < bytes; ++i) *PhysicalPointer(kBuffer + i) = byte_at(i);
    ProgramDma(1, kBuffer, static_cast<uint16_t>(bytes - 1), 0x58);
    DspWrite(kBase, 0x40);
    DspWrite(kBase, 211);
    if (speaker) DspWrite(kBase, 0xD1);
}

// The DSP's 8-bit single-cycle DMA output of `bytes` bytes.
void StartSample(uint32_t bytes) {
    DspWrite(kBase, 0x14);
    DspWrite(kBase, static_cast<uint8_t>(bytes - 1));
    DspWrite(kBase, static_cast<uint8_t>((bytes - 1) >> 8));
}

// A square wave sample of `bytes` bytes, the speaker on or off, halted 100 ms in or not.
struct PcmCase {
    uint32_t bytes;
    bool speaker;
    bool halt;
};

int PcmProgram(Recording& rec, const PcmCase& pcm) {
    rec.frames.clear();
    PrepareSample(pcm.bytes, SquareWave, pcm.speaker);
    WaitMilliseconds(5);
    RenderDue(&rec.frames);
    rec.marked = Now();
    StartSample(pcm.bytes);
    if (pcm.halt) {
        WaitMilliseconds(100);
        DspWrite(kBase, 0xD0);
    }
    WaitMilliseconds(1000);
    RenderDue(&rec.frames);
    return 0;
}

TEST_F(MixerTest, SamplePlaysForItsBytesAtTheObtainedRate) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] { return PcmProgram(rec, {11025, true, false}); }), 0);
    // 11,025 bytes of 45 us: 0.496 s, 21,879 frames.
    int64_t expected = int64_t{11025} * 45 * kAudioRate / 1000000;
    int64_t start = FirstLoudFrame(rec.frames, 0, 1000);
    ASSERT_GE(start, 0);
    EXPECT_NEAR(static_cast<double>(start), static_cast<double>(FrameOf(rec.marked) - FrameOf(0)),
                4);
    int64_t last = start;
    for (size_t f = static_cast<size_t>(start); 2 * f < rec.frames.size(); ++f) {
        if (std::abs(rec.frames[2 * f]) >= 1000) last = static_cast<int64_t>(f);
    }
    EXPECT_NEAR(static_cast<double>(last - start), static_cast<double>(expected), 45);
    EXPECT_EQ(FirstLoudFrame(rec.frames, static_cast<size_t>(last + 1), 1), -1);
    EXPECT_EQ(rec.frames[2 * start], rec.frames[2 * start + 1]);
}

TEST_F(MixerTest, SampleIsSilentWithTheSpeakerOff) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] { return PcmProgram(rec, {4000, false, false}); }), 0);
    EXPECT_EQ(LoudFrames(rec.frames, 1), 0);
}

TEST_F(MixerTest, HaltCutsTheSampleOff) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] { return PcmProgram(rec, {22000, true, true}); }), 0);
    int64_t start = FirstLoudFrame(rec.frames, 0, 1000);
    int64_t last = start;
    for (size_t f = static_cast<size_t>(start); 2 * f < rec.frames.size(); ++f) {
        if (std::abs(rec.frames[2 * f]) >= 1000) last = static_cast<int64_t>(f);
    }
    EXPECT_NEAR(static_cast<double>(last - start), 0.1 * kAudioRate, 100);
}

// A sample held at a constant level (every byte 0xE0) is stopped 100 ms into it by the DSP
// command `stop_command`, at `marked`.
int HeldLevelProgram(Recording& rec, uint8_t stop_command) {
    rec.frames.clear();
    PrepareSample(20000, SteadyLevel, true);
    WaitMilliseconds(5);
    StartSample(20000);
    WaitMilliseconds(100);
    rec.marked = Now();
    DspWrite(kBase, stop_command);
    WaitMilliseconds(50);
    RenderDue(&rec.frames);
    return 0;
}

TEST_F(MixerTest, CuttingASampleOffOrMutingItFadesInsteadOfStepping) {
    // Halt, and the speaker switched off, while the sample is loud.
    for (uint8_t command : {uint8_t{0xD0}, uint8_t{0xD3}}) {
        Recording rec;
        ASSERT_EQ(RunTestProgram([&] { return HeldLevelProgram(rec, command); }), 0);
        size_t at = static_cast<size_t>(FrameOf(rec.marked) - FrameOf(0));
        ASSERT_GT(rec.frames.size(), 2 * (at + 441));
        const int level = rec.frames[2 * (at - 10)];
        EXPECT_GT(level, 12000) << int{command};
        // Down to silence within a little more than 2 ms, a small step a frame.
        int largest_step = 0;
        for (size_t f = at - 10; f < at + 441; ++f) {
            largest_step =
                std::max(largest_step, std::abs(rec.frames[2 * f] - rec.frames[2 * f - 2]));
        }
        EXPECT_LT(largest_step, level / 50) << int{command};
        EXPECT_EQ(rec.frames[2 * (at + 100)], 0) << int{command};
    }
}

TEST_F(MixerTest, LoudMusicAndSampleTogetherStayInRange) {
    Recording rec;
    ASSERT_EQ(RunTestProgram([&] {
                  rec.frames.clear();
                  // Nine loud voices, then a full-scale sample over them.
                  for (uint8_t ch = 0; ch < 9; ++ch) {
                      uint8_t op = static_cast<uint8_t>(ch / 3 * 8 + ch % 3);
                      FmWrite(static_cast<uint8_t>(0x20 + op), 0x01);
                      FmWrite(static_cast<uint8_t>(0x23 + op), 0x01);
                      FmWrite(static_cast<uint8_t>(0x43 + op), 0x00);
                      FmWrite(static_cast<uint8_t>(0x63 + op), 0xF0);
                      FmWrite(static_cast<uint8_t>(0x83 + op), 0x0F);
                      FmWrite(static_cast<uint8_t>(0xC0 + ch), 0x01);
                      FmWrite(static_cast<uint8_t>(0xA0 + ch), 0x44);
                      FmWrite(static_cast<uint8_t>(0xB0 + ch), 0x32);
                  }
                  PrepareSample(20000, FullScale, true);
                  StartSample(20000);
                  WaitMilliseconds(300);
                  RenderDue(&rec.frames);
                  return 0;
              }),
              0);
    int peak = 0;
    for (int16_t s : rec.frames) peak = std::max(peak, std::abs(int{s}));
    EXPECT_GT(peak, 20000);
    EXPECT_LT(peak, 32767);
}

// A sound device whose clock runs fast: each buffer of 256 frames comes after only 230 frames
// of machine time. The render position is brought back a little at a time, so the events the
// machine posts as it goes never fall behind it.
constexpr int kDeviceFrames = 256;
constexpr int kMachineFramesPerBuffer = 230;

MachineTime MachineClockAsHostClock() {
    return Now();
}

TEST_F(MixerTest, ClockFollowingKeepsItsLeadWhenTheDeviceRunsFast) {
    SetAudioFollowsClock(true, 18, MachineClockAsHostClock);
    const uint64_t late_before = AudioLateEvents();
    std::vector<int16_t> device_buffer(2 * kDeviceFrames);
    const int status = RunTestProgram([&] {
        for (int i = 0; i < 400; ++i) {
            // Each port access takes a microsecond of machine time.
            for (int us = 0; us < kMachineFramesPerBuffer * 1000000 / kAudioRate; ++us) {
                PortIn(0x80);
            }
            PortOut(0x388, 0xA0);
            PortOut(0x389, static_cast<uint8_t>(i));
            RenderAudio(device_buffer.data(), kDeviceFrames);
        }
        return 0;
    });
    SetAudioFollowsClock(false);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(AudioLateEvents(), late_before);
}

// Clock-following with the FM chip's writes delayed behind the sound card's: a note keyed on
// plays the lead and the delay after its write, and a sample started a millisecond after the
// key-on plays the lead after its command, not held back behind the note's write.
constexpr uint32_t kLeadMs = 18;
constexpr uint32_t kFmDelayMs = 22;

// The device takes a buffer each 256 frames of machine time, which runs as the host's clock.
void PlayThroughDevice(Recording& rec, int buffers) {
    std::vector<int16_t> device_buffer(2 * kDeviceFrames);
    for (int i = 0; i < buffers; ++i) {
        for (int us = 0; us < kDeviceFrames * 1000000 / kAudioRate; ++us) PortIn(0x80);
        if (rec.frames.empty()) rec.anchor = Now();
        RenderAudio(device_buffer.data(), kDeviceFrames);
        rec.frames.insert(rec.frames.end(), device_buffer.begin(), device_buffer.end());
    }
}

Recording NoteAndMaybeSample(bool sample) {
    Recording rec;
    SetAudioFollowsClock(true, kLeadMs, MachineClockAsHostClock, kFmDelayMs);
    const int status = RunTestProgram([&rec, sample] {
        SetUpVoice();
        PrepareSample(4000, SquareWave, true);
        // Later than the lead, so that the render position starts the whole lead behind.
        WaitMilliseconds(50);
        PlayThroughDevice(rec, 4);
        rec.marked = Now();
        FmWrite(0xB0, 0x31);
        if (sample) {
            for (int us = 0; us < 1000; ++us) PortIn(0x80);
            rec.sample_at = Now();
            StartSample(4000);
        }
        PlayThroughDevice(rec, 20);
        return 0;
    });
    SetAudioFollowsClock(false);
    EXPECT_EQ(status, 0);
    return rec;
}

// Where an event at machine time `t` lands in what the device got, delayed by `delay_ms`.
int64_t DeviceFrameOf(const Recording& rec, MachineTime t, uint32_t delay_ms) {
    return static_cast<int64_t>(FrameOf(t) - FrameOf(rec.anchor)) +
           kAudioRate * static_cast<int64_t>(kLeadMs + delay_ms) / 1000;
}

// Within one step of the render position's gentle correction: the machine's own port waits
// make its buffers a little uneven.
constexpr int64_t kSlewStep = kDeviceFrames / 8;

TEST_F(MixerTest, ClockFollowingPlaysTheMusicItsDelayBehindTheSampleCommands) {
    const Recording note = NoteAndMaybeSample(false);
    EXPECT_LE(
        std::abs(FirstLoudFrame(note.frames, 0, 64) - DeviceFrameOf(note, note.marked, kFmDelayMs)),
        kSlewStep);
    const Recording both = NoteAndMaybeSample(true);
    EXPECT_LE(std::abs(FirstLoudFrame(both.frames, 0, 64) - DeviceFrameOf(both, both.sample_at, 0)),
              kSlewStep);
}

}  // namespace

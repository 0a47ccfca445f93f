// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's sample loop and register decoding (docs/opl2.md, "One sample").
#include "pc/opl2/chip.h"

namespace opl2 {

namespace {

constexpr int8_t kNoSlot = -1;
// The operator slot of each register offset (the low five bits of 0x20..0xF5).
constexpr std::array<int8_t, 32> kSlotOfOffset = {
    0,       1,       2,       3,       4,       5,       kNoSlot, kNoSlot, 6,       7,      8,
    9,       10,      11,      kNoSlot, kNoSlot, 12,      13,      14,      15,      16,     17,
    kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
constexpr std::array<uint8_t, kOperators> kChannelOfSlot = {0, 1, 2, 0, 1, 2, 3, 4, 5,
                                                            3, 4, 5, 6, 7, 8, 6, 7, 8};

int16_t Clip(int32_t x) {
    return static_cast<int16_t>(x > 32767 ? 32767 : x < -32768 ? -32768 : x);
}

inline void Sound(Operator& op, int32_t modulation) {
    op.out = Wave(op.waveform, static_cast<uint32_t>(op.position + modulation), op.level);
}

// The number of the lowest set bit of the envelope clock's low 13 bits, plus one; 0 if
// those are all clear.
uint8_t EnvelopeAdd(uint32_t clock) {
    clock &= 0x1FFF;
    if (clock == 0) return 0;
    uint8_t n = 1;
    while ((clock & 1) == 0) {
        clock >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

void Chip::Key(std::size_t channel, bool on) {
    const Pitch& pitch = channels_[channel].pitch;
    for (Operator* op : {&First(channel), &Second(channel)}) {
        if (on) {
            KeyOn(*op, kKeyNote, pitch);
        } else {
            KeyOff(*op, kKeyNote);
        }
    }
}

void Chip::Write(uint8_t reg, uint8_t value) {
    const int slot = kSlotOfOffset[reg & 0x1F];
    const std::size_t channel = reg & 0x0Fu;
    Operator& op = ops_[static_cast<std::size_t>(slot < 0 ? 0 : slot)];
    const Pitch& pitch =
        channels_[kChannelOfSlot[static_cast<std::size_t>(slot < 0 ? 0 : slot)]].pitch;
    Operator* pair[2] = {nullptr, nullptr};
    if (channel < kChannels) pair[0] = &First(channel), pair[1] = &Second(channel);
    switch (reg & 0xF0) {
        case 0x00:
            if (reg == 0x08) note_select_ = value & 0x40;
            break;
        case 0x20:
        case 0x30:
            if (slot >= 0) WriteModes(op, value);
            break;
        case 0x40:
        case 0x50:
            if (slot >= 0) WriteLevels(op, value, pitch);
            break;
        case 0x60:
        case 0x70:
            if (slot >= 0) WriteAttackDecay(op, value);
            break;
        case 0x80:
        case 0x90:
            if (slot >= 0) WriteSustainRelease(op, value);
            break;
        case 0xE0:
        case 0xF0:
            if (slot >= 0) WriteWaveform(op, value);
            break;
        case 0xA0:
            if (channel < kChannels) {
                WriteFrequencyLow(channels_[channel], pair, value, note_select_);
            }
            break;
        case 0xB0:
            if (reg == 0xBD) {
                tremolo_shift_ = (value & 0x80) ? 2 : 4;
                clocks_.vibrato_shift = (value & 0x40) ? 0 : 1;
                Operator* drums[6] = {&First(6),  &Second(6), &First(7),
                                      &Second(7), &First(8),  &Second(8)};
                const Pitch* pitches[3] = {&channels_[6].pitch, &channels_[7].pitch,
                                           &channels_[8].pitch};
                WriteDrums(rhythm_, drums, pitches, value);
            } else if (channel < kChannels) {
                WriteFrequencyHigh(channels_[channel], pair, value, note_select_);
                Key(channel, value & 0x20);
            }
            break;
        case 0xC0:
            if (channel < kChannels) WriteConnection(channels_[channel], value);
            break;
        default:
            break;
    }
}

// A released operator at the bottom stays there: its envelope step changes nothing.
void Chip::Envelope(Operator& op, const Pitch& pitch) {
    if (op.stage == Stage::kRelease && op.envelope == 0x1FF) {
        op.level = 0x1FF;
    } else {
        StepEnvelope(op, pitch, clocks_);
    }
}

void Chip::StepOperator(Operator& op, const Pitch& pitch, int32_t modulation) {
    Envelope(op, pitch);
    StepPhase(op, pitch, clocks_);
    Sound(op, modulation);
}

// An ordinary channel: the first operator with its feedback, then the second, modulated by
// the first unless the connection is additive.
void Chip::StepChannel(std::size_t channel) {
    const Channel& ch = channels_[channel];
    Operator& first = First(channel);
    Operator& second = Second(channel);
    StepOperator(first, ch.pitch, Feedback(ch, first));
    StepOperator(second, ch.pitch, ch.additive ? 0 : first.out);
}

int32_t Chip::ChannelOut(std::size_t channel) const {
    const Operator& first = ops_[kFirstSlot[channel]];
    const Operator& second = ops_[kFirstSlot[channel] + 3u];
    if (rhythm_.on && channel >= 6) {
        // The drums are heard twice as loud; the bass drum only through its second operator.
        return channel == 6 ? 2 * second.out : 2 * (first.out + second.out);
    }
    return channels_[channel].additive ? first.out + second.out : second.out;
}

int32_t Chip::Mix() const {
    int32_t sum = 0;
    for (std::size_t c = 0; c < kChannels; ++c) sum += ChannelOut(c);
    return sum;
}

Frame Chip::Sample() {
    Frame frame{0, Clip(right_)};
    const uint32_t hat_noise = rhythm_.noise;
    const uint32_t snare_noise = rhythm_.noise;
    uint32_t noise = rhythm_.noise;
    for (int i = 0; i < 4; ++i) noise = AdvanceNoise(noise, 9);
    rhythm_.noise = noise;

    for (std::size_t c = 0; c < 6; ++c) StepChannel(c);

    // Channels 6 to 8 in slot order: their first operators (slots 12 to 14), then the left
    // accumulator, then their second operators (slots 15 to 17).
    Channel& bass = channels_[6];
    Channel& hat_snare = channels_[7];
    Channel& tom_cymbal = channels_[8];
    const bool drums = rhythm_.on;
    StepOperator(First(6), bass.pitch, Feedback(bass, First(6)));

    // The hi-hat hears the cymbal's phase as it stands, which a key-on may have reset.
    Operator& cymbal = Second(8);
    KeepCymbalBits(rhythm_, static_cast<uint16_t>((cymbal.phase >> 9) & 0x3FF));
    Operator& hat = First(7);
    const int16_t hat_feedback = Feedback(hat_snare, hat);
    Envelope(hat, hat_snare.pitch);
    StepPhase(hat, hat_snare.pitch, clocks_);
    hat.position = HiHatPosition(rhythm_, hat.position, hat.position, hat_noise);
    Sound(hat, drums ? 0 : hat_feedback);

    Operator& tom = First(8);
    const int16_t tom_feedback = Feedback(tom_cymbal, tom);
    StepOperator(tom, tom_cymbal.pitch, drums ? 0 : tom_feedback);

    frame.left = Clip(Mix());

    StepOperator(Second(6), bass.pitch, bass.additive ? 0 : First(6).out);

    Operator& snare = Second(7);
    Envelope(snare, hat_snare.pitch);
    StepPhase(snare, hat_snare.pitch, clocks_);
    if (drums) snare.position = SnarePosition(rhythm_, snare_noise);
    Sound(snare, drums || hat_snare.additive ? 0 : hat.out);

    Envelope(cymbal, tom_cymbal.pitch);
    StepPhase(cymbal, tom_cymbal.pitch, clocks_);
    const uint16_t cymbal_position = CymbalPosition(rhythm_, cymbal.position);
    if (drums) cymbal.position = cymbal_position;
    Sound(cymbal, drums || tom_cymbal.additive ? 0 : tom.out);

    right_ = Mix();
    StepClocks();
    return frame;
}

// The clocks at the end of a sample: tremolo steps every 64 samples through a triangle of
// 210 steps, vibrato every 1024 through eight, and the envelope clock every other sample.
void Chip::StepClocks() {
    if ((timer_ & 0x3F) == 0x3F) tremolo_step_ = static_cast<uint8_t>((tremolo_step_ + 1) % 210);
    const uint32_t triangle = tremolo_step_ < 105 ? tremolo_step_ : 210u - tremolo_step_;
    clocks_.tremolo = static_cast<uint8_t>(triangle >> tremolo_shift_);
    if ((timer_ & 0x3FF) == 0x3FF) {
        clocks_.vibrato_step = static_cast<uint8_t>((clocks_.vibrato_step + 1) & 7);
    }
    ++timer_;
    clocks_.envelope_odd ^= 1;
    if (!clocks_.envelope_odd) {
        clocks_.envelope_add = EnvelopeAdd(envelope_clock_);
        ++envelope_clock_;
        clocks_.envelope_low = (envelope_clock_ + 3) & 3;
    }
}

}  // namespace opl2

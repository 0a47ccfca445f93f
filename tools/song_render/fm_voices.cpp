/*
 * Turns notes, volumes, bends and instrument values into OPL register writes for nine two-operator
 * voices. Instrument values are kept per operator slot, and pitch, volume and key state per voice,
 * because one register mixes several of them and a change to one has to rebuild the whole byte.
 * Loading an instrument rewrites both slots of a voice, a volume change rewrites their level
 * registers, and notes and bends meet in one pitch calculation. Reset comes first, since it turns
 * on waveform selection and loads the default operators.
 */
#include "tools/song_render/fm_voices.h"

#include <adplug/opl.h>

#include <algorithm>

namespace {

// Register offset of each slot. The chip leaves a gap after each group of six, so slot 6 sits at
// offset 8 and slot 12 at offset 16.
constexpr std::array<int, 18> kSlotOffset = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                             11, 12, 13, 16, 17, 18, 19, 20, 21};
constexpr std::array<int, 9> kModulatorSlot = {0, 1, 2, 6, 7, 8, 12, 13, 14};
constexpr std::array<int, 9> kCarrierSlot = {3, 4, 5, 9, 10, 11, 15, 16, 17};

// Frequency numbers per semitone (rows, from C) and sixteenth of a semitone (columns); a
// negative entry (0xFC00 + value) belongs to the next block up.
constexpr int16_t M(int value) {
    // The sum turns negative as an int16_t yet keeps its low ten bits: M(580) is stored as 0xFE44,
    // and masking with 0x3FF gives 580 back.
    return static_cast<int16_t>(0xFC00 + value);
}
constexpr int16_t kFnum[12][16] = {
    {690, 692, 695, 697, 700, 702, 705, 707, 710, 713, 715, 718, 720, 723, 726, 728},
    {731, 733, 736, 739, 741, 744, 747, 749, 752, 755, 758, 760, 763, 766, 769, 771},
    {774, 777, 780, 783, 785, 788, 791, 794, 797, 800, 803, 806, 809, 811, 814, 817},
    {820, 823, 826, 829, 832, 835, 838, 841, 844, 847, 850, 854, 857, 860, 863, 866},
    {869, 872, 875, 879, 882, 885, 888, 891, 895, 898, 901, 904, 908, 911, 914, 917},
    {921, 924, 927, 931, 934, 937, 941, 944, 948, 951, 955, 958, 961, 965, 968, 972},
    {975, 979, 983, 986, 990, 993, 997, 1000, 1004, 1008, 1011, 1015, 1019, 1022, M(513), M(515)},
    {M(517), M(519), M(520), M(522), M(524), M(526), M(528), M(530), M(532), M(534), M(536), M(538),
     M(540), M(542), M(544), M(545)},
    {M(547), M(549), M(551), M(553), M(555), M(557), M(559), M(561), M(564), M(566), M(568), M(570),
     M(572), M(574), M(576), M(578)},
    {M(580), M(582), M(584), M(586), M(588), M(591), M(593), M(595), M(597), M(599), M(601), M(604),
     M(606), M(608), M(610), M(612)},
    {M(615), M(617), M(619), M(621), M(623), M(626), M(628), M(630), M(633), M(635), M(637), M(639),
     M(642), M(644), M(646), M(649)},
    {M(651), M(653), M(656), M(658), M(661), M(663), M(665), M(668), M(670), M(673), M(675), M(677),
     M(680), M(682), M(685), M(687)},
};

// Default operator values (13 parameters; the waveform is 0) loaded by a reset.
constexpr std::array<uint8_t, 13> kDefaultModulator = {1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1};
constexpr std::array<uint8_t, 13> kDefaultCarrier = {0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0};

bool IsCarrier(int slot) {
    return (slot % 6) >= 3;
}

// Undoes kModulatorSlot and kCarrierSlot: each group of six slots is three modulators, then their
// three carriers. Slot 10 gives 1 * 3 + 1 = 4, and kCarrierSlot[4] is 10.
int VoiceOfSlot(int slot) {
    return (slot / 6) * 3 + slot % 3;
}

}  // namespace

FmVoices::FmVoices(Copl& chip) : chip_(chip) {}

void FmVoices::Write(int reg, int value) {
    chip_.write(reg, value & 0xFF);
}

void FmVoices::Reset() {
    for (int reg = 0x01; reg <= 0xF5; ++reg) Write(reg, 0);
    Write(0x04, 0x06);
    // The voices return to full volume before the slots are written, because WriteLevel scales by
    // that volume.
    voices_ = {};
    bend_range_ = 1;
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto& preset = IsCarrier(slot) ? kDefaultCarrier : kDefaultModulator;
        std::copy(preset.begin(), preset.end(), params_[slot].begin());
        params_[slot][kWaveform] = 0;
        WriteSlot(slot);
    }
    Write(0xBD, 0);
    Write(0x01, 0x20);  // waveform selection on
}

void FmVoices::WriteLevel(int slot) {
    const auto& p = params_[slot];
    const int voice = VoiceOfSlot(slot);
    int level = 63 - (p[kTotalLevel] & 0x3F);
    // Volume scales the operators that are heard directly: the carrier, and the modulator too when
    // the two are added. Otherwise the modulator keeps its level, which shapes the timbre. With
    // total level 0 and volume 64, 63 becomes (63 * 64 + 64) / 128 = 32, written as attenuation
    // 31.
    if (IsCarrier(slot) || p[kModulation] == 0) {
        level = (level * voices_[voice].volume + 64) / 128;
    }
    Write(0x40 + kSlotOffset[slot], (p[kKsl] << 6) + (63 - level));
}

void FmVoices::WriteSlot(int slot) {
    const auto& p = params_[slot];
    const int o = kSlotOffset[slot];
    Write(0xBD, 0);
    Write(0x08, 0);
    WriteLevel(slot);
    if (!IsCarrier(slot)) {
        // Bit 0 selects addition, the inverse of kModulation. The register belongs to the voice,
        // so the modulator's values alone fill it.
        Write(0xC0 + VoiceOfSlot(slot), p[kFeedback] * 2 + (p[kModulation] ? 0 : 1));
    }
    Write(0x60 + o, p[kAttack] * 16 + (p[kDecay] & 0x0F));
    Write(0x80 + o, p[kSustainLevel] * 16 + (p[kRelease] & 0x0F));
    Write(0x20 + o, (p[kTremolo] ? 0x80 : 0) + (p[kVibrato] ? 0x40 : 0) +
                        (p[kSustaining] ? 0x20 : 0) + (p[kKeyScaleRate] ? 0x10 : 0) +
                        (p[kMultiple] & 0x0F));
    Write(0xE0 + o, p[kWaveform] & 3);
}

// The caller must supply 28 values: 13 for the modulator, 13 for the carrier, then the two
// waveforms.
void FmVoices::LoadInstrument(int voice, const uint8_t* values) {
    if (voice < 0 || voice >= kVoices) return;
    const int mod = kModulatorSlot[voice];
    const int car = kCarrierSlot[voice];
    for (int i = 0; i < 13; ++i) {
        params_[mod][i] = values[i];
        params_[car][i] = values[13 + i];
    }
    params_[mod][kWaveform] = values[26] & 3;
    params_[car][kWaveform] = values[27] & 3;
    WriteSlot(mod);
    WriteSlot(car);
}

void FmVoices::SetVolume(int voice, int volume) {
    if (voice < 0 || voice >= kVoices) return;
    voices_[voice].volume = std::min(volume, 127);
    WriteLevel(kModulatorSlot[voice]);
    WriteLevel(kCarrierSlot[voice]);
}

void FmVoices::Bend(int voice, int value) {
    if (voice < 0 || voice >= kVoices) return;
    voices_[voice].bend = std::min(value, 0x3FFF);
    ApplyPitch(voice);
}

void FmVoices::NoteStart(int voice, int note) {
    if (voice < 0 || voice >= kVoices) return;
    voices_[voice].pitch = std::max(note - 12, 0);
    // If the voice is already keyed on, the bit does not go from 0 to 1, so the pitch changes
    // without the envelope starting again.
    voices_[voice].key_on = 0x20;
    ApplyPitch(voice);
}

void FmVoices::NoteStop(int voice) {
    if (voice < 0 || voice >= kVoices) return;
    voices_[voice].key_on = 0;
    // Clearing just the key bit of the last byte written keeps block and frequency, so the release
    // fades at the note's own pitch.
    voices_[voice].last_b0 &= ~0x20;
    Write(0xB0 + voice, voices_[voice].last_b0);
}

void FmVoices::SetBendRange(int semitones) {
    bend_range_ = (semitones < 1 || semitones > 12) ? 1 : semitones;
}

void FmVoices::ApplyPitch(int voice) {
    Voice& v = voices_[voice];
    int x = v.pitch * 256;
    // Pitch is counted in 1/256 semitones. A bend of 0 gives -0x2000 >> 5 = -256, one semitone
    // down, times the range.
    if (v.bend != 0x2000) x += bend_range_ * ((v.bend - 0x2000) >> 5);
    // Rounds to sixteenths of a semitone and clamps to 96 semitones, 0x5FF being 95 * 16 + 15.
    // Unbent, note 69 has pitch 57, so q is 912, index 57, octave 4 and row 9; the entry M(580)
    // gives block 4 and fnum 580.
    const int q = std::clamp((x + 8) >> 4, 0, 0x5FF);
    const int index = q / 16;
    const int octave = index / 12;
    const int16_t entry = kFnum[index % 12][q % 16];
    int block = 0;
    int fnum = 0;
    if (entry < 0) {
        block = octave;
        fnum = entry & 0x3FF;
    } else if (octave == 0) {
        // No block lies below 0, so the lowest octave halves the frequency number instead.
        fnum = entry / 2;
    } else {
        block = octave - 1;
        fnum = entry;
    }
    Write(0xA0 + voice, fnum & 0xFF);
    v.last_b0 = v.key_on + block * 4 + ((fnum >> 8) & 3);
    Write(0xB0 + voice, v.last_b0);
}

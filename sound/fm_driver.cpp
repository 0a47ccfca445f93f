// SPDX-License-Identifier: GPL-2.0-or-later
// The FM synthesizer driver: a copy of every operator's parameters, the two voice layouts
// (nine melodic voices, or six melodic and five percussion voices) and pitch to a sixteenth
// of a semitone with bends.
#include "sound/fm_driver.h"

#include "pc/cpu.h"
#include "pc/ports.h"

namespace {

// Plays notes on a two-operator FM chip by keeping the wanted sound in one shared state, Fm, and
// working out the chip's registers from it. Instruments and volumes change an operator's copy and
// rewrite its registers; notes and bends go through FmApplyPitch, and percussion is struck by bits
// of register BDh. Every register write passes through FmWriteReg. FmInit comes first, since it
// sets the port and its reset fills in volumes and bends. The rhythm mode is chosen before
// instruments are loaded, because changing it replaces them all with presets.
constexpr int kSlotCount = 18;
constexpr int kPitchVoices = 9;
constexpr int kVoices = 11;
constexpr uint8_t kMelodicVoices = 9;
constexpr uint8_t kRhythmVoices = 11;
constexpr int kBassDrumVoice = 6;
constexpr int kSnareVoice = 7;
constexpr int kTomTomVoice = 8;
// Marks a voice with a single operator: in rhythm mode, voices 7 to 10 have no carrier, and the
// callers of CarrierSlot test for this before they index with it.
constexpr uint8_t kNoSlot = 0xFF;
constexpr uint16_t kBendCentre = 0x2000;
constexpr uint16_t kBendMax = 0x3FFF;
constexpr uint8_t kKeyOn = 0x20;
constexpr uint16_t kVolumeMax = 127;

// The parameters of one operator, in the order instruments give them.
enum Param {
    kKeyScaleLevel,
    kMultiple,
    kFeedback,
    kAttack,
    kSustainLevel,
    kSustaining,
    kDecay,
    kRelease,
    kTotalLevel,
    kTremolo,
    kVibrato,
    kKeyScaleRate,
    kFrequencyModulation,
    kWaveform,
    kParamCount
};
// Presets and each half of an instrument stop just before kWaveform, which is set apart. An
// instrument is thus 28 values: 0 to 12 for the modulator, 13 to 25 for the carrier, then the two
// waveforms.
constexpr int kPresetParams = 13;
constexpr int kInstrumentHalf = 13;
constexpr int kModulatorWaveformValue = 26;
constexpr int kCarrierWaveformValue = 27;

// Registers.
constexpr uint8_t kRegTest = 0x01;
constexpr uint8_t kRegTimer1 = 0x02;
constexpr uint8_t kRegTimerControl = 0x04;
constexpr uint8_t kRegNoteSelect = 0x08;
constexpr uint8_t kRegCharacter = 0x20;
constexpr uint8_t kRegLevel = 0x40;
constexpr uint8_t kRegAttackDecay = 0x60;
constexpr uint8_t kRegSustainRelease = 0x80;
constexpr uint8_t kRegFnumLow = 0xA0;
constexpr uint8_t kRegKeyBlock = 0xB0;
constexpr uint8_t kRegRhythm = 0xBD;
constexpr uint8_t kRegFeedback = 0xC0;
constexpr uint8_t kRegWaveform = 0xE0;
constexpr uint8_t kLastRegister = 0xF5;

// Slots count the operators without gaps, but their register offsets skip 6, 7, 14 and 15: slot 6
// is at offset 8, so its level register is 48h.
constexpr uint8_t kSlotOffset[kSlotCount] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                             11, 12, 13, 16, 17, 18, 19, 20, 21};
constexpr bool kSlotIsCarrier[kSlotCount] = {false, false, false, true, true, true,
                                             false, false, false, true, true, true,
                                             false, false, false, true, true, true};
constexpr uint8_t kSlotVoiceMelodic[kSlotCount] = {0, 1, 2, 0, 1, 2, 3, 4, 5,
                                                   3, 4, 5, 6, 7, 8, 6, 7, 8};
// Must stay the inverse of the two rhythm tables below: slot 13 belongs to voice 10 here, and
// voice 10 has slot 13 there. Otherwise a voice's volume would scale another voice's operator.
constexpr uint8_t kSlotVoiceRhythm[kSlotCount] = {0, 1, 2, 0, 1,  2, 3, 4, 5,
                                                  3, 4, 5, 6, 10, 8, 6, 7, 9};
constexpr uint8_t kVoiceModulatorMelodic[kMelodicVoices] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
constexpr uint8_t kVoiceCarrierMelodic[kMelodicVoices] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
constexpr uint8_t kVoiceModulatorRhythm[kRhythmVoices] = {0, 1, 2, 6, 7, 8, 12, 16, 14, 17, 13};
constexpr uint8_t kVoiceCarrierRhythm[kRhythmVoices] = {3,  4,       5,       9,       10,     11,
                                                        15, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
// Register BD's bits of the percussion voices 6..10.
constexpr uint8_t kPercussionBit[kRhythmVoices] = {0, 0, 0, 0, 0, 0, 0x10, 0x08, 0x04, 0x02, 0x01};

constexpr uint8_t kPresetModulator[kPresetParams] = {1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1};
constexpr uint8_t kPresetCarrier[kPresetParams] = {0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0};
constexpr uint8_t kPresetBassDrumModulator[kPresetParams] = {0,  0,  0, 10, 4, 0, 8,
                                                             12, 11, 0, 0,  0, 1};
constexpr uint8_t kPresetBassDrumCarrier[kPresetParams] = {0, 0, 0, 13, 4, 0, 6, 15, 0, 0, 0, 0, 1};
constexpr uint8_t kPresetSnare[kPresetParams] = {0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0};
constexpr uint8_t kPresetTomTom[kPresetParams] = {0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};
constexpr uint8_t kPresetCymbal[kPresetParams] = {0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0};
constexpr uint8_t kPresetHiHat[kPresetParams] = {0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};

constexpr uint8_t kBassDrumModulatorSlot = 12;
constexpr uint8_t kHiHatSlot = 13;
constexpr uint8_t kTomTomSlot = 14;
constexpr uint8_t kBassDrumCarrierSlot = 15;
constexpr uint8_t kSnareSlot = 16;
constexpr uint8_t kCymbalSlot = 17;

// A value with the mark of the block one higher.
constexpr int16_t Up(int value) {
    // The added bits make the entry negative as an int16_t and leave the low ten bits alone:
    // Up(513) is FE01h, which FmApplyPitch sees as below zero and masks with 3FFh back to 513.
    return int16_t(0xFC00 + value);
}

}  // namespace

// Frequency numbers by semitone above C and sixteenth of a semitone; the entries built with
// Up() belong to the next block.
const int16_t FnumTable[12][16] = {
    {690, 692, 695, 697, 700, 702, 705, 707, 710, 713, 715, 718, 720, 723, 726, 728},
    {731, 733, 736, 739, 741, 744, 747, 749, 752, 755, 758, 760, 763, 766, 769, 771},
    {774, 777, 780, 783, 785, 788, 791, 794, 797, 800, 803, 806, 809, 811, 814, 817},
    {820, 823, 826, 829, 832, 835, 838, 841, 844, 847, 850, 854, 857, 860, 863, 866},
    {869, 872, 875, 879, 882, 885, 888, 891, 895, 898, 901, 904, 908, 911, 914, 917},
    {921, 924, 927, 931, 934, 937, 941, 944, 948, 951, 955, 958, 961, 965, 968, 972},
    {975, 979, 983, 986, 990, 993, 997, 1000, 1004, 1008, 1011, 1015, 1019, 1022, Up(513), Up(515)},
    {Up(517), Up(519), Up(520), Up(522), Up(524), Up(526), Up(528), Up(530), Up(532), Up(534),
     Up(536), Up(538), Up(540), Up(542), Up(544), Up(545)},
    {Up(547), Up(549), Up(551), Up(553), Up(555), Up(557), Up(559), Up(561), Up(564), Up(566),
     Up(568), Up(570), Up(572), Up(574), Up(576), Up(578)},
    {Up(580), Up(582), Up(584), Up(586), Up(588), Up(591), Up(593), Up(595), Up(597), Up(599),
     Up(601), Up(604), Up(606), Up(608), Up(610), Up(612)},
    {Up(615), Up(617), Up(619), Up(621), Up(623), Up(626), Up(628), Up(630), Up(633), Up(635),
     Up(637), Up(639), Up(642), Up(644), Up(646), Up(649)},
    {Up(651), Up(653), Up(656), Up(658), Up(661), Up(663), Up(665), Up(668), Up(670), Up(673),
     Up(675), Up(677), Up(680), Up(682), Up(685), Up(687)},
};

namespace {

struct FmState {
    uint16_t port;
    uint8_t params[kSlotCount][kParamCount];
    uint8_t pitch[kPitchVoices];
    // Holds 0 or kKeyOn itself, not a flag, because FmApplyPitch adds it straight into the key and
    // block register.
    uint8_t keyOn[kPitchVoices];
    uint16_t bend[kPitchVoices];
    // The last value worked out for the voice's register B0h + voice. A note is stopped from this
    // copy, so its block and the top bits of its frequency number stay as they were.
    uint8_t keyBlock[kPitchVoices];
    uint16_t volume[kVoices];
    bool rhythm;
    uint8_t voiceCount;
    // The percussion bits now struck in register BDh. They are kept here because that register
    // also holds the depths and the rhythm mode, and each write must repeat them all.
    uint8_t percussion;
    bool tremoloDepth;
    bool vibratoDepth;
    bool noteSelect;
    uint8_t waveformEnable;
    uint8_t bendRange;
    bool struck;  // a note has started since the last reset: the chip may be sounding
};

// Volumes and bends start at 0, which means silence and the lowest bend, not full volume and the
// centre. FmReset sets the playing values.
constexpr FmState kFmAtLoad = {kFmPort,        {}, {},    {},    {},    {},   {}, false,
                               kMelodicVoices, 0,  false, false, false, 0x20, 1,  false};
FmState Fm = kFmAtLoad;

uint8_t Flag(uint8_t value) {
    return value != 0 ? 1 : 0;
}

uint8_t SlotVoice(int slot) {
    return Fm.rhythm ? kSlotVoiceRhythm[slot] : kSlotVoiceMelodic[slot];
}

uint8_t ModulatorSlot(uint8_t voice) {
    return Fm.rhythm ? kVoiceModulatorRhythm[voice] : kVoiceModulatorMelodic[voice];
}

uint8_t CarrierSlot(uint8_t voice) {
    return Fm.rhythm ? kVoiceCarrierRhythm[voice] : kVoiceCarrierMelodic[voice];
}

// Voices 0 to 5 are melodic in both modes, 6 to 8 only outside rhythm mode. In rhythm mode the
// bass drum, voice 6, counts as percussion although it has two operators.
bool IsMelodicVoice(uint8_t voice) {
    return (!Fm.rhythm && voice < kMelodicVoices) || voice < kBassDrumVoice;
}

bool IsPercussionVoice(uint8_t voice) {
    return Fm.rhythm && voice >= kBassDrumVoice && voice < kRhythmVoices;
}

// The value read is of no use here; each read only passes the time the chip needs between
// accesses.
void PortDelay(int reads) {
    for (int i = 0; i < reads; ++i) PortIn(Fm.port);
}

void WriteRhythmRegister() {
    FmWriteReg(kRegRhythm, uint8_t((Fm.tremoloDepth ? 0x80 : 0) | (Fm.vibratoDepth ? 0x40 : 0) |
                                   (Fm.rhythm ? 0x20 : 0) | Fm.percussion));
}

void WriteNoteSelect() {
    FmWriteReg(kRegNoteSelect, Fm.noteSelect ? 0x40 : 0);
}

void WriteLevel(int slot) {
    const uint8_t* p = Fm.params[slot];
    uint8_t voice = SlotVoice(slot);
    // The parameter is an attenuation, 0 the loudest and 63 the quietest, so it is turned round to
    // scale loudness and turned back when written.
    int level = 63 - (p[kTotalLevel] & 0x3F);
    // Volume scales only operators that are heard: carriers, modulators that sound beside their
    // carrier instead of modulating it, and single-operator percussion. Scaling a true modulator
    // would change the tone, not the loudness.
    if (kSlotIsCarrier[slot] || p[kFrequencyModulation] == 0 ||
        (Fm.rhythm && voice > kBassDrumVoice)) {
        // Adding 64 rounds to the nearest step, so volume 127 leaves every level as it is: 63 *
        // 127 + 64 = 8065, which divided by 128 is 63 again. Volume 64 turns 63 into 32.
        level = (level * Fm.volume[voice] + 64) / 128;
    }
    FmWriteReg(uint8_t(kRegLevel + kSlotOffset[slot]),
               uint8_t(p[kKeyScaleLevel] * 64 + (63 - level)));
}

// Writes every register of one operator from its parameter copy.
void WriteSlot(int slot) {
    const uint8_t* p = Fm.params[slot];
    uint8_t offset = kSlotOffset[slot];
    WriteRhythmRegister();
    WriteNoteSelect();
    WriteLevel(slot);
    // The feedback register belongs to an operator pair, so only the modulator's slot writes it.
    // The melodic table is right in both modes because the pairing is fixed in the chip: slot 13
    // is in pair 7 even when it plays as voice 10. The low bit is inverted, 1 meaning no
    // modulation.
    if (!kSlotIsCarrier[slot]) {
        FmWriteReg(uint8_t(kRegFeedback + kSlotVoiceMelodic[slot]),
                   uint8_t(p[kFeedback] * 2 + (p[kFrequencyModulation] == 0 ? 1 : 0)));
    }
    FmWriteReg(uint8_t(kRegAttackDecay + offset), uint8_t(p[kAttack] * 16 + (p[kDecay] & 0x0F)));
    FmWriteReg(uint8_t(kRegSustainRelease + offset),
               uint8_t(p[kSustainLevel] * 16 + (p[kRelease] & 0x0F)));
    FmWriteReg(
        uint8_t(kRegCharacter + offset),
        uint8_t(Flag(p[kTremolo]) * 0x80 + Flag(p[kVibrato]) * 0x40 + Flag(p[kSustaining]) * 0x20 +
                Flag(p[kKeyScaleRate]) * 0x10 + (p[kMultiple] & 0x0F)));
    FmWriteReg(uint8_t(kRegWaveform + offset), Fm.waveformEnable ? p[kWaveform] & 3 : 0);
}

void LoadPreset(int slot, const uint8_t* preset) {
    for (int i = 0; i < kPresetParams; ++i) Fm.params[slot][i] = preset[i];
    Fm.params[slot][kWaveform] = 0;
    WriteSlot(slot);
}

void LoadSlot(int slot, const uint16_t* values, uint16_t waveform) {
    for (int i = 0; i < kInstrumentHalf; ++i) Fm.params[slot][i] = uint8_t(values[i]);
    Fm.params[slot][kWaveform] = uint8_t(waveform & 3);
    WriteSlot(slot);
}

// Computes the voice's block and frequency number from its pitch and bend and writes them.
void FmApplyPitch(uint8_t voice) {
    // Pitch is counted in 256ths of a semitone. The bend's distance from the centre shifts down to
    // -256 to 255, one semitone either way, and is multiplied by the bend range.
    int32_t x = int32_t(Fm.pitch[voice]) * 256;
    if (Fm.bend[voice] != kBendCentre) {
        x += int32_t(Fm.bendRange) * ((int32_t(Fm.bend[voice]) - kBendCentre) >> 5);
    }
    // Rounds to sixteenths of a semitone and keeps within 96 semitones, 0 to 1535. Pitch 48 unbent
    // gives 768: index 48, octave 4, entry 690, so block 3, and with the key on register B0h gets
    // 20h + 12 + 2 = 2Eh.
    int32_t q = (x + 8) >> 4;
    if (q < 0) q = 0;
    if (q > 1535) q = 1535;
    int index = q / 16;
    int octave = index / 12;
    int16_t entry = FnumTable[index % 12][q % 16];
    int block;
    int fnum;
    if (entry >= 0) {
        block = octave - 1;
        fnum = entry;
        // There is no block below 0, so the lowest octave's unmarked entries stay in block 0 with
        // half the number, which is the same frequency: 690 becomes 345.
        if (block < 0) {
            block = 0;
            fnum = entry / 2;
        }
    } else {
        block = octave;
        fnum = entry & 0x3FF;
    }
    FmWriteReg(uint8_t(kRegFnumLow + voice), uint8_t(fnum & 0xFF));
    // The key bit is carried along, so bending a sounding note does not cut it off and bending a
    // silent voice does not start it.
    Fm.keyBlock[voice] = uint8_t(Fm.keyOn[voice] + block * 4 + ((fnum >> 8) & 3));
    FmWriteReg(uint8_t(kRegKeyBlock + voice), Fm.keyBlock[voice]);
}

void SetVoicePitch(uint8_t voice, uint8_t pitch) {
    Fm.pitch[voice] = pitch;
    Fm.bend[voice] = kBendCentre;
    FmApplyPitch(voice);
}

// Once notes have been played, every voice is keyed off and put into its fastest release,
// so that whatever still sounds has died away before the register sweep of FmReset writes
// the loudest output level and a release rate of 0: that sweep alone would hold such a note,
// a burst at full volume and then a standing offset, instead of silencing it.
constexpr uint8_t kFastestRelease = 0x0F;

void ReleaseEveryVoice() {
    // With nothing struck since the last reset there is nothing to fade, and the extra writes are
    // skipped.
    if (!Fm.struck) return;
    Fm.struck = false;
    for (int voice = 0; voice < kPitchVoices; ++voice) {
        FmWriteReg(uint8_t(kRegKeyBlock + voice), uint8_t(Fm.keyBlock[voice] & ~kKeyOn));
    }
    FmWriteReg(kRegRhythm, 0);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        FmWriteReg(uint8_t(kRegSustainRelease + kSlotOffset[slot]),
                   uint8_t(Fm.params[slot][kSustainLevel] << 4 | kFastestRelease));
    }
}

}  // namespace

bool FmInit(uint16_t port) {
    // The port must be set before detection, which already reads and writes through it. The reset
    // runs whether or not a chip answered.
    Fm.port = port;
    bool found = FmDetect();
    FmReset();
    return found;
}

// Tests for the chip by its timer: with both timers masked and the flags cleared, the top three
// status bits must be 0. Then timer 1, loaded with FFh to run out after one step, must raise its
// own flag and the common one, C0h, within the 200 reads. The last two writes mask the timers and
// clear the flags again.
bool FmDetect() {
    FmWriteReg(kRegTimerControl, 0x60);
    FmWriteReg(kRegTimerControl, 0x80);
    uint8_t status1 = PortIn(Fm.port);
    FmWriteReg(kRegTimer1, 0xFF);
    FmWriteReg(kRegTimerControl, 0x21);
    PortDelay(200);
    uint8_t status2 = PortIn(Fm.port);
    FmWriteReg(kRegTimerControl, 0x60);
    FmWriteReg(kRegTimerControl, 0x80);
    return (status1 & 0xE0) == 0 && (status2 & 0xE0) == 0xC0;
}

void FmWriteReg(uint8_t reg, uint8_t value) {
    // The register number and its value belong together: no interrupt handler may write
    // another register between them.
    const bool enabled = SaveAndDisableInterrupts();
    PortOut(Fm.port, reg);
    PortDelay(6);
    PortOut(uint16_t(Fm.port + 1), value);
    // Restores the earlier state instead of enabling, so a caller that already had interrupts off
    // keeps them off. The longer wait comes after this, so interrupts are held off only for the
    // pair of writes.
    RestoreInterrupts(enabled);
    PortDelay(35);
}

void FmReset() {
    ReleaseEveryVoice();
    for (int reg = kRegTest; reg <= kLastRegister; ++reg) FmWriteReg(uint8_t(reg), 0);
    FmWriteReg(kRegTimerControl, 0x06);
    for (int voice = 0; voice < kPitchVoices; ++voice) {
        Fm.bend[voice] = kBendCentre;
        Fm.keyOn[voice] = 0;
        Fm.pitch[voice] = 0;
        Fm.keyBlock[voice] = 0;
    }
    // Volumes must be set before the presets load below, since WriteLevel scales every carrier by
    // them.
    for (uint16_t& volume : Fm.volume) volume = kVolumeMax;
    FmSetRhythmMode(false);
    FmSetDepths(false, false, false);
    FmSetBendRange(1);
    FmSetWaveformEnable(true);
}

void FmSetRhythmMode(bool on) {
    if (on) {
        // Voices 7 and 8 get starting pitches 7 semitones apart, the distance FmNoteStart keeps
        // when the tom-tom's pitch changes.
        SetVoicePitch(kTomTomVoice, 24);
        SetVoicePitch(kSnareVoice, 31);
    }
    // The mode and the cleared percussion bits come before the presets: WriteSlot finds volumes
    // through the mode's tables and rewrites register BDh each time, which would otherwise strike
    // old percussion again.
    Fm.rhythm = on;
    Fm.voiceCount = on ? kRhythmVoices : kMelodicVoices;
    Fm.percussion = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LoadPreset(slot, kSlotIsCarrier[slot] ? kPresetCarrier : kPresetModulator);
    }
    if (on) {
        LoadPreset(kBassDrumModulatorSlot, kPresetBassDrumModulator);
        LoadPreset(kBassDrumCarrierSlot, kPresetBassDrumCarrier);
        LoadPreset(kSnareSlot, kPresetSnare);
        LoadPreset(kTomTomSlot, kPresetTomTom);
        LoadPreset(kCymbalSlot, kPresetCymbal);
        LoadPreset(kHiHatSlot, kPresetHiHat);
    }
    WriteRhythmRegister();
}

void FmSetWaveformEnable(bool on) {
    Fm.waveformEnable = on ? 0x20 : 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Puts every operator on waveform 0, whichever way the switch goes. An instrument loaded
        // afterwards sets its own waveform if the switch is on.
        FmWriteReg(uint8_t(kRegWaveform + kSlotOffset[slot]), 0);
    }
    FmWriteReg(kRegTest, Fm.waveformEnable);
}

void FmSetBendRange(uint8_t semitones) {
    if (semitones < 1) semitones = 1;
    if (semitones > 12) semitones = 12;
    // Only stored: a voice takes up the new range when its pitch is next worked out, by a bend or
    // a note.
    Fm.bendRange = semitones;
}

void FmSetDepths(bool tremolo, bool vibrato, bool noteSelect) {
    Fm.tremoloDepth = tremolo;
    Fm.vibratoDepth = vibrato;
    Fm.noteSelect = noteSelect;
    WriteRhythmRegister();
    WriteNoteSelect();
}

void FmLoadInstrument(uint8_t voice, const uint16_t* values) {
    // Voices 9 and 10 exist only in rhythm mode; outside it they are ignored. A single-operator
    // percussion voice uses only values 0 to 12 and 26.
    if (voice >= Fm.voiceCount) return;
    LoadSlot(ModulatorSlot(voice), values, values[kModulatorWaveformValue]);
    uint8_t carrier = CarrierSlot(voice);
    if (carrier != kNoSlot)
        LoadSlot(carrier, values + kInstrumentHalf, values[kCarrierWaveformValue]);
}

void FmSetVolume(uint8_t voice, uint16_t volume) {
    if (voice >= Fm.voiceCount) return;
    // The volume stays with the voice, so an instrument loaded later is scaled by it too.
    Fm.volume[voice] = volume > kVolumeMax ? kVolumeMax : volume;
    WriteLevel(ModulatorSlot(voice));
    uint8_t carrier = CarrierSlot(voice);
    if (carrier != kNoSlot) WriteLevel(carrier);
}

void FmBend(uint8_t voice, uint16_t value) {
    // The bass drum can be bent in rhythm mode, but the other percussion voices cannot.
    if (!((!Fm.rhythm && voice < kMelodicVoices) || voice <= kBassDrumVoice)) return;
    Fm.bend[voice] = value > kBendMax ? kBendMax : value;
    FmApplyPitch(voice);
}

void FmNoteStart(uint8_t voice, uint8_t note) {
    // Notes are 12 above the driver's pitches: note 60 plays pitch 48, and notes below 12 all play
    // pitch 0.
    uint8_t pitch = note < 12 ? 0 : uint8_t(note - 12);
    if (IsMelodicVoice(voice)) {
        Fm.struck = true;
        Fm.pitch[voice] = pitch;
        // The chip starts an envelope only when the key bit goes from 0 to 1, so a voice still
        // held changes pitch without a new attack unless FmNoteStop comes between.
        Fm.keyOn[voice] = kKeyOn;
        FmApplyPitch(voice);
        return;
    }
    if (!IsPercussionVoice(voice)) return;
    Fm.struck = true;
    if (voice == kBassDrumVoice) {
        Fm.pitch[voice] = pitch;
        FmApplyPitch(voice);
    } else if (voice == kTomTomVoice && pitch != Fm.pitch[kTomTomVoice]) {
        Fm.pitch[kTomTomVoice] = pitch;
        Fm.pitch[kSnareVoice] = uint8_t(pitch + 7);
        FmApplyPitch(kTomTomVoice);
        FmApplyPitch(kSnareVoice);
    }
    Fm.percussion |= kPercussionBit[voice];
    WriteRhythmRegister();
}

void FmNoteStop(uint8_t voice) {
    if (IsMelodicVoice(voice)) {
        Fm.keyOn[voice] = 0;
        // Clears only the key bit, so the note fades at its own pitch through its release.
        Fm.keyBlock[voice] = uint8_t(Fm.keyBlock[voice] & ~kKeyOn);
        FmWriteReg(uint8_t(kRegKeyBlock + voice), Fm.keyBlock[voice]);
        return;
    }
    if (!IsPercussionVoice(voice)) return;
    Fm.percussion = uint8_t(Fm.percussion & ~kPercussionBit[voice]);
    WriteRhythmRegister();
}

void ResetFmDriver() {
    // Touches memory only and writes no register. It also forgets that notes were struck, so a
    // following FmReset does not fade them first.
    Fm = kFmAtLoad;
}

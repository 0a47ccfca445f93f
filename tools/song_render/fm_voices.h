// A model of the game's FM driver in its melodic layout, writing the same registers to an
// emulated OPL chip, so that the song can be heard (and measured) away from the game.
#pragma once

#include <array>
#include <cstdint>

class Copl;

class FmVoices {
  public:
    static constexpr int kVoices = 9;
    static constexpr int kInstrumentValues = 28;

    explicit FmVoices(Copl& chip);

    // Zeroes the chip and puts every voice and slot to its starting state.
    void Reset();
    void LoadInstrument(int voice, const uint8_t* values);
    void SetVolume(int voice, int volume);
    void Bend(int voice, int value);
    void NoteStart(int voice, int note);
    void NoteStop(int voice);
    void SetBendRange(int semitones);

  private:
    static constexpr int kSlots = 18;
    static constexpr int kParams = 14;
    enum Param {
        kKsl,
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
        kModulation,
        kWaveform
    };

    struct Voice {
        int pitch = 0;
        int key_on = 0;
        int bend = 0x2000;
        int last_b0 = 0;
        int volume = 127;
    };

    void Write(int reg, int value);
    void WriteSlot(int slot);
    void WriteLevel(int slot);
    void ApplyPitch(int voice);

    Copl& chip_;
    std::array<std::array<uint8_t, kParams>, kSlots> params_{};
    std::array<Voice, kVoices> voices_{};
    int bend_range_ = 1;
};

// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's settings from BLASTER, its detection and the DMA transfer area.
#pragma once

#include <cstdint>

struct SoundSettings {
    uint16_t port;
    uint16_t irq;
    uint16_t dma;
    uint16_t cardType;
};

// The card's settings before BLASTER is read: port 220h, interrupt line 7, DMA channel 1.
// The card type is 2 (a Pro) when BLASTER has no T letter, 3 when BLASTER is not set.
constexpr uint16_t kDefaultSoundPort = 0x220;
constexpr uint16_t kDefaultSoundIrq = 7;
constexpr uint16_t kDefaultSoundDma = 1;
constexpr uint16_t kCardTypePro = 2;
constexpr uint16_t kCardTypeWithoutBlaster = 3;
// What the start-up takes when BLASTER is not set.
constexpr SoundSettings kSettingsWithoutBlaster = {kDefaultSoundPort, kDefaultSoundIrq,
                                                   kDefaultSoundDma, kCardTypeWithoutBlaster};

extern SoundSettings SoundConfig;
extern uint8_t SoundCardPresent;
extern uint8_t SoundEffectsOn;

// The player's one sound key: switches the music and the effects together.
void ToggleSound();

// The start-up's sound card step: BLASTER's settings (kSettingsWithoutBlaster when it is not
// set), then ProbeSoundCard.
void StartSoundCard();
// The card with the settings in SoundConfig: present when its DSP answers the reset, the
// transfer area is reserved and no older enhanced-mode Windows runs. Sets SoundCardPresent.
void ProbeSoundCard();

bool ReadBlasterSettings();
bool ResetDsp();
bool AllocateTransferBuffer();
void FreeTransferBuffer();
// The enhanced-mode Windows check: clears SoundCardPresent under Windows 1 to 3.
void ApplyWindowsCheck();
// The transfer area, null until allocated: normally from a 64 KB physical boundary on, and
// never across one, so that no DMA transfer from its start crosses a page.
uint8_t* TransferArea();
// The bytes the transfer area holds (at least 50,500 once allocated, at most 65,536).
uint32_t TransferAreaSize();

// Back to the state a fresh load of the program has (see ResetProgramImage).
// The transfer area is dropped, not freed: it belonged to the last
// run's heap.
void ResetSoundConfig();

// The sound card's settings from BLASTER, its detection and the DMA transfer area.
#pragma once

#include <cstdint>

struct SoundSettings {
    uint16_t port;
    uint16_t irq;
    uint16_t dma;
    uint16_t cardType;
};

extern SoundSettings SoundConfig;
extern uint8_t SoundCardPresent;
extern uint8_t SoundEffectsOn;

bool ReadBlasterSettings();
bool ResetDsp();
bool AllocateTransferBuffer();
void FreeTransferBuffer();
// The enhanced-mode Windows check: clears SoundCardPresent under Windows 1 to 3.
void ApplyWindowsCheck();
// The transfer area (on a 64 KB physical boundary), null until allocated.
uint8_t* TransferArea();

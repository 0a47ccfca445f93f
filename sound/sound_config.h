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
// The transfer area, null until allocated: normally from a 64 KB physical boundary on, and
// never across one, so that no DMA transfer from its start crosses a page.
uint8_t* TransferArea();
// The bytes the transfer area holds (at least 50,500 once allocated, at most 65,536).
uint32_t TransferAreaSize();

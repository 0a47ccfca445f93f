// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's settings from BLASTER, the DSP reset that detects the card, the DMA
// transfer area and the enhanced-mode Windows check.
#include "sound/sound_config.h"

#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"

namespace {
constexpr SoundSettings kSettingsAtLoad = {kDefaultSoundPort, kDefaultSoundIrq, kDefaultSoundDma,
                                           kCardTypePro};
}  // namespace

SoundSettings SoundConfig = kSettingsAtLoad;
uint8_t SoundCardPresent = 0;
uint8_t SoundEffectsOn = 1;

namespace {

constexpr uint16_t kDspResetOffset = 0x06;
constexpr uint16_t kDspReadDataOffset = 0x0A;
constexpr uint16_t kDspReadStatusOffset = 0x0E;
constexpr uint8_t kDspDataWaiting = 0x80;
constexpr uint8_t kDspResetAnswer = 0xAA;
constexpr int kDspResetPolls = 100;

// The interrupt lines the card may use: 0 and 1 are the timer's and the keyboard's (a card
// set to 2 arrives on line 9), and there are 16 lines. DMA channel 4 is the cascade and
// there are 8 channels.
constexpr uint16_t kFirstFreeIrq = 2;
constexpr uint16_t kLastIrq = 15;
constexpr uint16_t kCascadeDma = 4;
constexpr uint16_t kLastDma = 7;

constexpr uint32_t kTransferBlockSize = 101000;
constexpr uint32_t kDmaPageSize = 0x10000;

constexpr uint16_t kWindowsCheck = 0x1600;
constexpr uint8_t kFirstUnsupportedWindows = 4;

constexpr int32_t kLongMax = 0x7FFFFFFF;
constexpr int32_t kLongMin = -kLongMax - 1;

struct TransferBuffer {
    uint8_t* block;
    uint8_t* area;
    uint32_t areaSize;
};

TransferBuffer Transfer = {nullptr, nullptr, 0};

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Reads a number as a 32-bit long: an optional sign, for base 16 an optional 0x, then the
// digits up to the first one that is not; 0 when there is none; the long's limits when it
// does not fit. `end` is one past the token.
int32_t ReadLong(const char* p, const char* end, int base) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        DigitValue(p[2]) < 16) {
        p += 2;
    }
    int64_t value = 0;
    for (; p < end && DigitValue(*p) < base; ++p) {
        value = value * base + DigitValue(*p);
        if (value > int64_t(kLongMax) + 1) value = int64_t(kLongMax) + 1;
    }
    if (negative) value = -value;
    if (value > kLongMax) return kLongMax;
    if (value < kLongMin) return kLongMin;
    return int32_t(value);
}

void ApplyToken(const char* token, const char* end) {
    const char* rest = token + 1;
    switch (UpperCase(*token)) {
        case 'A':
            SoundConfig.port = uint16_t(ReadLong(rest, end, 16));
            break;
        case 'D':
            SoundConfig.dma = uint16_t(ReadLong(rest, end, 10));
            break;
        case 'I':
            SoundConfig.irq = uint16_t(ReadLong(rest, end, 10));
            break;
        case 'T':
            SoundConfig.cardType = uint16_t(ReadLong(rest, end, 10));
            break;
        default:
            break;
    }
}

// Whether the settings name an interrupt line and a DMA channel this program can serve.
bool SettingsUsable() {
    uint16_t irq = SoundConfig.irq;
    uint16_t dma = SoundConfig.dma;
    return irq >= kFirstFreeIrq && irq <= kLastIrq && dma <= kLastDma && dma != kCascadeDma;
}

}  // namespace

void ToggleSound() {
    SetMusicEnabled(MusicOn ? 0 : 1);
    SoundEffectsOn = SoundEffectsOn ? 0 : 1;
}

bool ReadBlasterSettings() {
    SoundConfig.port = kDefaultSoundPort;
    SoundConfig.irq = kDefaultSoundIrq;
    SoundConfig.dma = kDefaultSoundDma;
    const char* value = DosGetEnvironment("BLASTER");
    if (value == nullptr) return false;
    // Tokens are separated by runs of spaces and tabs; the value itself is left untouched.
    const char* p = value;
    for (;;) {
        while (IsSeparator(*p)) ++p;
        if (*p == '\0') break;
        const char* token = p;
        while (*p != '\0' && !IsSeparator(*p)) ++p;
        ApplyToken(token, p);
    }
    return true;
}

bool ResetDsp() {
    // A line or channel the program cannot serve leaves the card unused.
    if (!SettingsUsable()) return false;
    uint16_t base = SoundConfig.port;
    PortOut(uint16_t(base + kDspResetOffset), 1);
    for (int i = 0; i < 4; ++i) PortIn(uint16_t(base + kDspResetOffset));
    PortOut(uint16_t(base + kDspResetOffset), 0);
    for (int i = 0; i < kDspResetPolls; ++i) {
        if ((PortIn(uint16_t(base + kDspReadStatusOffset)) & kDspDataWaiting) &&
            PortIn(uint16_t(base + kDspReadDataOffset)) == kDspResetAnswer) {
            return true;
        }
    }
    return false;
}

bool AllocateTransferBuffer() {
    if (!SoundCardPresent) return false;
    uint8_t* block = FarAlloc(kTransferBlockSize);
    if (block == nullptr) return false;
    // The area is the longer of the two parts of the block that a 64 KB page boundary
    // divides it into (normally the part from the first boundary on), so that no transfer
    // from its start crosses a DMA page and the longest sample always fits.
    uint32_t start = PhysicalAddress(block);
    uint32_t boundary = (start + kDmaPageSize - 1) & ~(kDmaPageSize - 1);
    uint32_t head = boundary - start;
    uint32_t tail = kTransferBlockSize - head;
    if (tail > kDmaPageSize) tail = kDmaPageSize;
    Transfer.block = block;
    if (tail >= head) {
        Transfer.area = PhysicalPointer(boundary);
        Transfer.areaSize = tail;
    } else {
        Transfer.area = block;
        Transfer.areaSize = head;
    }
    return true;
}

void FreeTransferBuffer() {
    if (Transfer.block == nullptr) return;
    FarFree(Transfer.block);
    Transfer = {nullptr, nullptr, 0};
}

void ApplyWindowsCheck() {
    if (!SoundCardPresent) return;
    uint8_t al = uint8_t(DosMultiplex(kWindowsCheck));
    if (al != 0 && al < kFirstUnsupportedWindows) SoundCardPresent = 0;
}

uint8_t* TransferArea() {
    return Transfer.area;
}

uint32_t TransferAreaSize() {
    return Transfer.areaSize;
}

void ProbeSoundCard() {
    SoundCardPresent = ResetDsp() ? 1 : 0;
    const bool allocated = AllocateTransferBuffer();
    SoundCardPresent = allocated && SoundCardPresent ? 1 : 0;
    if (SoundCardPresent) ApplyWindowsCheck();
}

void StartSoundCard() {
    if (!ReadBlasterSettings()) SoundConfig = kSettingsWithoutBlaster;
    ProbeSoundCard();
}

void ResetSoundConfig() {
    SoundConfig = kSettingsAtLoad;
    SoundCardPresent = 0;
    SoundEffectsOn = 1;
    Transfer = {nullptr, nullptr, 0};
}

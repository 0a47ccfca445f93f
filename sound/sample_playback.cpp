// SPDX-License-Identifier: GPL-2.0-or-later
// Digital sample playback: one ".SMP" sample at a time, copied into the transfer area and
// sent to the DSP by one single-cycle DMA transfer; the card's interrupt marks its end.
#include "sound/sample_playback.h"

#include "pc/memory.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "sound/sound_config.h"

namespace {

// The sample layout.
constexpr int kSampleLengthOffset = 4;
constexpr int kSampleRateOffset = 6;
constexpr int kSampleDataOffset = 8;

// DSP ports, from the card's base port.
constexpr uint16_t kMixerIndexOffset = 0x04;
constexpr uint16_t kMixerDataOffset = 0x05;
constexpr uint16_t kDspWriteOffset = 0x0C;
constexpr uint16_t kDspReadStatusOffset = 0x0E;
constexpr uint8_t kDspBusy = 0x80;
// Status reads a DSP gets to take a byte (about a microsecond each) before it counts as one
// that stopped answering.
constexpr int kDspWritePolls = 2000;

// DSP commands.
constexpr uint8_t kDspSetTimeConstant = 0x40;
constexpr uint8_t kDspSingleCycleOutput = 0x14;
constexpr uint8_t kDspSetBlockSize = 0x48;
constexpr uint8_t kDspHighSpeedOutput = 0x91;
constexpr uint8_t kDspHaltDma = 0xD0;
constexpr uint8_t kDspSpeakerOn = 0xD1;
constexpr uint8_t kDspSpeakerOff = 0xD3;

constexpr uint8_t kMixerRegister = 0x0E;
constexpr uint8_t kMixerValue = 0x11;

constexpr uint32_t kHighSpeedAbove = 22222;

// The interrupt controllers.
constexpr uint16_t kMasterCommandPort = 0x20;
constexpr uint16_t kMasterMaskPort = 0x21;
constexpr uint16_t kSlaveCommandPort = 0xA0;
constexpr uint16_t kSlaveMaskPort = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kCascadeLine = 2;
// The AT bus wires a card's line 2 to the second controller's line 9.
constexpr uint16_t kRedirectedLine = 9;
constexpr uint8_t kMasterVectorBase = 0x08;
constexpr uint8_t kSlaveVectorBase = 0x70;
constexpr uint16_t kLinesPerController = 8;

// The DMA controllers: channels 0-3 on the first, 4-7 (word transfers) on the second, whose
// registers sit at 0xC0 + 2 x the first one's.
constexpr uint16_t kDmaStatusPort = 0x08;
constexpr uint16_t kDmaMaskPort = 0x0A;
constexpr uint16_t kDmaModePort = 0x0B;
constexpr uint16_t kDmaFlipFlopPort = 0x0C;
constexpr uint16_t kSecondDmaBase = 0xC0;
constexpr uint8_t kDmaPagePorts[8] = {0x87, 0x83, 0x81, 0x82, 0x00, 0x8B, 0x89, 0x8A};
constexpr uint8_t kDmaMaskOn = 0x04;
// Single transfer, address increment, auto-initialise, memory to card.
constexpr uint8_t kDmaModeMemoryToCard = 0x58;
constexpr uint16_t kLastDmaChannel = 7;
constexpr uint16_t kFirstSecondDmaChannel = 4;
constexpr uint16_t kDmaErrorNone = 0;
constexpr uint16_t kDmaErrorPageCrossed = 2;
constexpr uint16_t kDmaErrorBadChannel = 12;

// A wait for a sample's end gives up this many ticks after the sample should have ended.
constexpr uint32_t kSampleWaitSlackTicks = 3;
constexpr uint32_t kTicksPerTenSeconds = 182;

struct Playback {
    uint8_t sampleFinished;
    uint8_t highSpeedMode;
    // Set when the card stopped taking bytes or ending its transfers: no sample is started
    // any more, and no one waits for one.
    uint8_t cardSilent;
    uint8_t irqInstalled;
    InterruptHandler savedVector;
    uint16_t dmaError;
};

constexpr Playback kPlaybackAtLoad = {0, 0, 0, 0, nullptr, 0};
Playback Sound = kPlaybackAtLoad;

uint16_t DspPort(uint16_t offset) {
    return uint16_t(SoundConfig.port + offset);
}

bool CardUsable() {
    return SoundCardPresent && SoundEffectsOn && !Sound.cardSilent && TransferArea() != nullptr;
}

// Writes one command or parameter byte once the DSP is ready for it; a DSP that stays busy
// silences the card instead of holding the program.
bool DspWrite(uint8_t value) {
    if (Sound.cardSilent) return false;
    for (int i = 0; i < kDspWritePolls; ++i) {
        if (!(PortIn(DspPort(kDspWriteOffset)) & kDspBusy)) {
            PortOut(DspPort(kDspWriteOffset), value);
            return true;
        }
    }
    Sound.cardSilent = 1;
    return false;
}

bool SetSpeaker(bool on) {
    return DspWrite(on ? kDspSpeakerOn : kDspSpeakerOff);
}

bool SetSampleRate(uint16_t rate, uint32_t* obtained) {
    uint32_t period = (1000000u + rate / 2u) / rate;
    uint8_t tc = uint8_t(256 - period);
    *obtained = 1000000 / (256 - uint32_t(tc));
    Sound.highSpeedMode = *obtained > kHighSpeedAbove ? 1 : 0;
    return DspWrite(kDspSetTimeConstant) && DspWrite(tc);
}

bool OnSecondController(uint16_t channel) {
    return channel >= kFirstSecondDmaChannel;
}

uint16_t DmaPort(uint16_t channel, uint16_t firstControllerPort) {
    if (!OnSecondController(channel)) return firstControllerPort;
    return uint16_t(kSecondDmaBase + 2 * firstControllerPort);
}

int MaskDmaChannel(uint16_t channel) {
    Sound.dmaError = kDmaErrorNone;
    if (channel > kLastDmaChannel) {
        Sound.dmaError = kDmaErrorBadChannel;
        return -1;
    }
    PortOut(DmaPort(channel, kDmaMaskPort), uint8_t(kDmaMaskOn + channel % 4));
    return 0;
}

// The terminal-count bits of the channel's controller (reading clears them).
uint8_t ReadDmaStatus(uint16_t channel) {
    return PortIn(DmaPort(channel, kDmaStatusPort));
}

int ProgramDmaChannel(uint16_t channel, const uint8_t* buffer, uint16_t count) {
    Sound.dmaError = kDmaErrorNone;
    uint32_t address = PhysicalAddress(buffer);
    uint8_t page = uint8_t((address >> 16) & 0x0F);
    uint32_t low = address & 0xFFFF;
    uint32_t length = count;
    if (channel > kLastDmaChannel) {
        Sound.dmaError = kDmaErrorBadChannel;
        return -1;
    }
    if (OnSecondController(channel)) {
        // Word transfers: the address register counts words across a 128 KB page whose
        // register ignores its lowest bit.
        low = (address >> 1) & 0xFFFF;
        page = uint8_t(page & 0x0E);
        length /= 2;
    }
    uint8_t mode = uint8_t(kDmaModeMemoryToCard + channel % 4);
    if (low + length > 0xFFFF) {
        Sound.dmaError = kDmaErrorPageCrossed;
        return -1;
    }
    uint16_t addressPort = DmaPort(channel, uint16_t(2 * (channel % 4)));
    uint16_t countPort = DmaPort(channel, uint16_t(2 * (channel % 4) + 1));
    const bool enabled = SaveAndDisableInterrupts();
    PortOut(DmaPort(channel, kDmaFlipFlopPort), 0);
    PortOut(addressPort, uint8_t(low & 0xFF));
    PortOut(addressPort, uint8_t(low >> 8));
    PortOut(countPort, uint8_t(length & 0xFF));
    PortOut(countPort, uint8_t(length >> 8));
    if (kDmaPagePorts[channel] != 0) PortOut(kDmaPagePorts[channel], page);
    PortOut(DmaPort(channel, kDmaModePort), mode);
    PortOut(DmaPort(channel, kDmaMaskPort), uint8_t(channel % 4));
    RestoreInterrupts(enabled);
    return 0;
}

uint16_t IrqLine() {
    return SoundConfig.irq == kCascadeLine ? kRedirectedLine : SoundConfig.irq;
}

bool OnSlaveController() {
    return IrqLine() >= kLinesPerController;
}

uint8_t IrqVector() {
    if (OnSlaveController()) return uint8_t(kSlaveVectorBase + IrqLine() - kLinesPerController);
    return uint8_t(kMasterVectorBase + IrqLine());
}

// Lets the card's line through: on the second controller the cascade line must be open too.
void UnmaskCardIrq() {
    const bool enabled = SaveAndDisableInterrupts();
    if (OnSlaveController()) {
        uint8_t bit = uint8_t(1 << (IrqLine() - kLinesPerController));
        PortOut(kSlaveMaskPort, uint8_t(PortIn(kSlaveMaskPort) & ~bit));
        PortOut(kMasterMaskPort, uint8_t(PortIn(kMasterMaskPort) & ~(1 << kCascadeLine)));
    } else {
        uint8_t bit = uint8_t(1 << IrqLine());
        PortOut(kMasterMaskPort, uint8_t(PortIn(kMasterMaskPort) & ~bit));
    }
    RestoreInterrupts(enabled);
}

void MaskCardIrq() {
    if (OnSlaveController()) {
        uint8_t bit = uint8_t(1 << (IrqLine() - kLinesPerController));
        PortOut(kSlaveMaskPort, uint8_t(PortIn(kSlaveMaskPort) | bit));
    } else {
        uint8_t bit = uint8_t(1 << IrqLine());
        PortOut(kMasterMaskPort, uint8_t(PortIn(kMasterMaskPort) | bit));
    }
}

bool StartTransfer(const uint8_t* buffer, uint16_t length) {
    Sound.sampleFinished = 0;
    uint16_t count = uint16_t(length - 1);
    UnmaskCardIrq();
    MaskDmaChannel(SoundConfig.dma);
    // A terminal count left from an earlier transfer must not end this one's wait.
    ReadDmaStatus(SoundConfig.dma);
    ProgramDmaChannel(SoundConfig.dma, buffer, count);
    uint8_t low = uint8_t(count & 0xFF);
    uint8_t high = uint8_t(count >> 8);
    if (Sound.highSpeedMode) {
        return DspWrite(kDspSetBlockSize) && DspWrite(low) && DspWrite(high) &&
               DspWrite(kDspHighSpeedOutput);
    }
    return DspWrite(kDspSingleCycleOutput) && DspWrite(low) && DspWrite(high);
}

void StopSample() {
    if (Sound.highSpeedMode) {
        MaskDmaChannel(SoundConfig.dma);
    } else {
        DspWrite(kDspHaltDma);
    }
}

void SoundIrqHandler() {
    Sound.sampleFinished = 1;
    PortIn(DspPort(kDspReadStatusOffset));
    SetSpeaker(false);
    if (OnSlaveController()) PortOut(kSlaveCommandPort, kEndOfInterrupt);
    PortOut(kMasterCommandPort, kEndOfInterrupt);
}

uint16_t SampleLength(const uint8_t* sample) {
    return uint16_t(sample[kSampleLengthOffset] | sample[kSampleLengthOffset + 1] << 8);
}

uint16_t SampleRate(const uint8_t* sample) {
    return uint16_t(sample[kSampleRateOffset] | sample[kSampleRateOffset + 1] << 8);
}

}  // namespace

void InstallSoundIrq(InterruptHandler handler) {
    // The card's use starts here: no transfer has run and the card answers.
    Sound.sampleFinished = 0;
    Sound.highSpeedMode = 0;
    Sound.cardSilent = 0;
    DisableInterrupts();
    Sound.savedVector = GetVector(IrqVector());
    SetVector(IrqVector(), handler != nullptr ? handler : SoundIrqHandler);
    Sound.irqInstalled = 1;
    EnableInterrupts();
}

void RemoveSoundIrq() {
    if (SoundConfig.cardType == kCardTypePro) {
        PortOut(DspPort(kMixerIndexOffset), kMixerRegister);
        PortOut(DspPort(kMixerDataOffset), kMixerValue);
    }
    DisableInterrupts();
    if (Sound.irqInstalled) {
        SetVector(IrqVector(), Sound.savedVector);
        Sound.irqInstalled = 0;
    }
    MaskCardIrq();
    EnableInterrupts();
}

void PlaySample(const uint8_t* sample) {
    if (!CardUsable()) return;
    uint16_t length = SampleLength(sample);
    uint16_t rate = SampleRate(sample);
    if (length == 0 || rate == 0) return;
    if (length > TransferAreaSize()) length = uint16_t(TransferAreaSize());
    if (!Sound.sampleFinished) {
        StopSample();
        SetSpeaker(false);
    }
    uint32_t obtained;
    if (!SetSampleRate(rate, &obtained)) return;
    uint8_t* area = TransferArea();
    const uint8_t* data = sample + kSampleDataOffset;
    for (uint16_t i = 0; i < length; ++i) area[i] = data[i];
    if (!SetSpeaker(true)) return;
    StartTransfer(area, length);
}

bool IsSampleFinished() {
    if (Sound.cardSilent || Sound.sampleFinished) return true;
    uint16_t channel = SoundConfig.dma;
    if (channel > kLastDmaChannel || channel == kFirstSecondDmaChannel) return true;
    return (ReadDmaStatus(channel) & (1 << (channel % 4))) != 0;
}

void PlaySampleAndWait(const uint8_t* sample) {
    PlaySample(sample);
    if (!CardUsable()) return;
    uint32_t rate = SampleRate(sample);
    if (rate == 0) return;
    uint32_t limit =
        uint32_t(SampleLength(sample)) * kTicksPerTenSeconds / (rate * 10) + kSampleWaitSlackTicks;
    uint16_t start = TickCount();
    while (!IsSampleFinished()) {
        if (TicksBetween(start, TickCount()) > limit) {
            // The card never ended the transfer: stop it and play no more samples.
            StopSample();
            SetSpeaker(false);
            Sound.cardSilent = 1;
            return;
        }
        WaitForInterrupt();
    }
}

void ResetSamplePlayback() {
    Sound = kPlaybackAtLoad;
}

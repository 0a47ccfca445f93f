// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's DSP: reset and its answer, the read buffer, the command port with the
// time constant, 8-bit single-cycle and high-speed output, halt, speaker and version
// commands. An output command takes its bytes through the card's DMA channel at the rate
// the time constant gives, hands them to the mixer, and raises the card's interrupt when the
// last byte has been played.
#include <cstdio>
#include <string>
#include <vector>

#include "pc/host_api/machine_config.h"
#include "pc/private/devices.h"
#include "pc/private/dma.h"
#include "pc/private/mixer.h"

namespace {

constexpr uint16_t kMixerIndexPort = 0x04;
constexpr uint16_t kMixerDataPort = 0x05;
constexpr uint16_t kResetPort = 0x06;
constexpr uint16_t kReadDataPort = 0x0A;
constexpr uint16_t kWritePort = 0x0C;
constexpr uint16_t kReadStatusPort = 0x0E;
constexpr uint16_t kLastPort = 0x0F;

constexpr uint8_t kCommandTimeConstant = 0x40;
constexpr uint8_t kCommandSingleCycleOutput = 0x14;
constexpr uint8_t kCommandBlockSize = 0x48;
constexpr uint8_t kCommandHighSpeedOutput = 0x91;
constexpr uint8_t kCommandHalt = 0xD0;
constexpr uint8_t kCommandSpeakerOn = 0xD1;
constexpr uint8_t kCommandSpeakerOff = 0xD3;
constexpr uint8_t kCommandVersion = 0xE1;

constexpr uint8_t kResetAnswer = 0xAA;
constexpr uint8_t kVersionMajor = 3;
constexpr uint8_t kVersionMinor = 2;
// The card type its set-up gives in BLASTER's T letter.
constexpr uint8_t kBlasterCardType = 3;
// The DSP answers a reset this long after the reset line falls.
constexpr MachineTime kResetAnswerDelay = 20 * kPitClock / 1000000;

constexpr uint8_t kCascadedLine = 2;
constexpr uint8_t kRedirectedLine = 9;

constexpr uint8_t kBusy = 0xFF;
constexpr uint8_t kReady = 0x7F;
constexpr uint8_t kReadBufferSize = 4;

enum class Transfer : uint8_t { kIdle, kWaitingForDma, kRunning };

struct Dsp {
    SoundCardSettings card;
    bool in_reset;
    MachineTime ready_at;  // the reset answer and the command port are ready from here
    uint8_t read_buffer[kReadBufferSize];
    uint8_t read_count;
    uint8_t last_read;
    uint8_t command;
    uint8_t params_needed;
    uint8_t params_got;
    uint8_t params[2];
    uint8_t time_constant;
    uint16_t block_size;
    bool high_speed;
    Transfer transfer;
    uint32_t length;     // bytes the command asked for
    uint32_t delivered;  // bytes the DMA channel gives for it
    MachineTime end;
    bool irq_asserted;  // until the read-buffer status port is read
    uint8_t mixer_index;
    uint8_t mixer[256];
};

Dsp g_dsp;

void PushRead(uint8_t value) {
    if (g_dsp.read_count < kReadBufferSize) g_dsp.read_buffer[g_dsp.read_count++] = value;
}

bool Ready() {
    return !g_dsp.in_reset && Now() >= g_dsp.ready_at;
}

void Complete() {
    DeviceEventsChanged();
    g_dsp.transfer = Transfer::kIdle;
    g_dsp.high_speed = false;
    if (g_dsp.delivered < g_dsp.length || g_dsp.irq_asserted || g_dsp.card.irq > 15) return;
    g_dsp.irq_asserted = true;
    // On the AT bus the line of IRQ 2 is wired to the second controller's line 9.
    RaiseIrq(g_dsp.card.irq == kCascadedLine ? kRedirectedLine : g_dsp.card.irq);
}

void Advance(MachineTime now) {
    if (g_dsp.transfer == Transfer::kRunning && now >= g_dsp.end) Complete();
}

// Cuts the transfer off where it is: no interrupt.
void Stop() {
    if (g_dsp.transfer == Transfer::kRunning) {
        PostPcmStop(Now());
        DmaEndDeviceTransfer(g_dsp.card.dma);
    }
    g_dsp.transfer = Transfer::kIdle;
    g_dsp.high_speed = false;
}

void Begin() {
    MachineTime now = Now();
    std::vector<uint8_t> bytes(g_dsp.length);
    g_dsp.delivered = DmaPeek(g_dsp.card.dma, bytes.data(), g_dsp.length);
    bytes.resize(g_dsp.delivered);
    uint32_t period_us = 256u - g_dsp.time_constant;
    uint64_t duration_us = uint64_t{g_dsp.delivered} * period_us;
    g_dsp.end = now + (duration_us * kPitClock + 999999) / 1000000;
    g_dsp.transfer = Transfer::kRunning;
    PostPcmStart(now, std::move(bytes), period_us);
    DmaBeginDeviceTransfer(g_dsp.card.dma, g_dsp.delivered, now, g_dsp.end);
}

void Start(uint32_t length, bool high_speed) {
    Stop();
    g_dsp.length = length;
    g_dsp.high_speed = high_speed;
    g_dsp.transfer = Transfer::kWaitingForDma;
    if (!DmaChannelMasked(g_dsp.card.dma)) Begin();
}

// A transfer whose channel the program masks is dropped: its requests go unanswered and the
// DSP takes commands again. A transfer waiting for its channel starts when it is unmasked.
void OnDmaMask(uint8_t channel, bool masked) {
    if (channel != g_dsp.card.dma) return;
    Advance(Now());
    if (masked && g_dsp.transfer == Transfer::kRunning) Stop();
    if (!masked && g_dsp.transfer == Transfer::kWaitingForDma) Begin();
}

uint8_t ParameterCount(uint8_t command) {
    switch (command) {
        case kCommandTimeConstant:
            return 1;
        case kCommandSingleCycleOutput:
        case kCommandBlockSize:
            return 2;
        default:
            return 0;
    }
}

void Execute() {
    uint16_t word = static_cast<uint16_t>(g_dsp.params[0] | g_dsp.params[1] << 8);
    switch (g_dsp.command) {
        case kCommandTimeConstant:
            g_dsp.time_constant = g_dsp.params[0];
            break;
        case kCommandSingleCycleOutput:
            Start(uint32_t{word} + 1, false);
            break;
        case kCommandBlockSize:
            g_dsp.block_size = word;
            break;
        case kCommandHighSpeedOutput:
            Start(uint32_t{g_dsp.block_size} + 1, true);
            break;
        case kCommandHalt:
            Stop();
            break;
        case kCommandSpeakerOn:
        case kCommandSpeakerOff:
            PostSpeaker(Now(), g_dsp.command == kCommandSpeakerOn);
            break;
        case kCommandVersion:
            PushRead(kVersionMajor);
            PushRead(kVersionMinor);
            break;
        default:
            break;
    }
}

void WriteCommand(uint8_t value) {
    if (!Ready()) return;
    // In high-speed mode the DSP takes no commands until the block ends.
    if (g_dsp.high_speed && g_dsp.transfer != Transfer::kIdle) return;
    if (g_dsp.params_got < g_dsp.params_needed) {
        g_dsp.params[g_dsp.params_got++] = value;
        if (g_dsp.params_got == g_dsp.params_needed) Execute();
        return;
    }
    g_dsp.command = value;
    g_dsp.params_needed = ParameterCount(value);
    g_dsp.params_got = 0;
    if (g_dsp.params_needed == 0) Execute();
}

void WriteReset(uint8_t value) {
    if (value & 1) {
        Stop();
        PostSpeaker(Now(), false);
        g_dsp.in_reset = true;
        g_dsp.read_count = 0;
        g_dsp.params_needed = 0;
        g_dsp.params_got = 0;
        return;
    }
    if (!g_dsp.in_reset) return;
    g_dsp.in_reset = false;
    g_dsp.ready_at = Now() + kResetAnswerDelay;
    PushRead(kResetAnswer);
}

uint8_t ReadData() {
    if (!Ready() || g_dsp.read_count == 0) return g_dsp.last_read;
    g_dsp.last_read = g_dsp.read_buffer[0];
    for (uint8_t i = 1; i < g_dsp.read_count; ++i) g_dsp.read_buffer[i - 1] = g_dsp.read_buffer[i];
    --g_dsp.read_count;
    return g_dsp.last_read;
}

bool OwnsPort(uint16_t port) {
    return g_dsp.card.present && port >= g_dsp.card.port && port - g_dsp.card.port <= kLastPort;
}

uint8_t ReadPort(uint16_t port) {
    if (!OwnsPort(port)) return 0xFF;
    Advance(Now());
    switch (port - g_dsp.card.port) {
        case kMixerDataPort:
            return g_dsp.mixer[g_dsp.mixer_index];
        case kReadDataPort:
            return ReadData();
        case kWritePort:
            return Ready() ? kReady : kBusy;
        case kReadStatusPort:
            g_dsp.irq_asserted = false;
            return Ready() && g_dsp.read_count > 0 ? 0xFF : 0x7F;
        default:
            return 0xFF;
    }
}

void WritePort(uint16_t port, uint8_t value) {
    DeviceEventsChanged();
    if (!OwnsPort(port)) return;
    Advance(Now());
    switch (port - g_dsp.card.port) {
        case kMixerIndexPort:
            g_dsp.mixer_index = value;
            break;
        case kMixerDataPort:
            g_dsp.mixer[g_dsp.mixer_index] = value;
            break;
        case kResetPort:
            WriteReset(value);
            break;
        case kWritePort:
            WriteCommand(value);
            break;
        default:
            break;
    }
}

void Reset() {
    g_dsp = Dsp{};
    g_dsp.card = Config().sound_card;
    DmaSetMaskListener(OnDmaMask);
    if (g_dsp.card.present && g_dsp.card.port <= 0xFFFF - kLastPort) {
        MapPorts(g_dsp.card.port, static_cast<uint16_t>(g_dsp.card.port + kLastPort), ReadPort,
                 WritePort);
    }
}

MachineTime NextEvent() {
    if (g_dsp.transfer == Transfer::kRunning) return g_dsp.end;
    if (!g_dsp.in_reset && Now() < g_dsp.ready_at) return g_dsp.ready_at;
    return kNever;
}

}  // namespace

extern const Device SoundBlasterDevice = {"sb_dsp", Reset, Advance, NextEvent};

std::string BlasterValue(const SoundCardSettings& card) {
    char value[32];
    std::snprintf(value, sizeof value, "A%X I%u D%u T%u", card.port, card.irq, card.dma,
                  kBlasterCardType);
    return value;
}

void AddCardToEnvironment(MachineConfig* config) {
    if (!config->sound_card.present) return;
    for (const auto& variable : config->environment) {
        if (variable.first == "BLASTER") return;
    }
    config->environment.emplace_back("BLASTER", BlasterValue(config->sound_card));
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/pc/port_helpers.h"

#include <cstddef>

#include "pc/cpu.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/ports.h"

namespace {

// A port no device answers: reading it lets 1 us pass and serves interrupts.
constexpr uint16_t kIdlePort = 0x80;

// Indexed by channel % 4, because the page registers do not follow channel order: channel 1 has
// its page at 0x83, channel 5 at 0x8B.
constexpr uint16_t kFirstPagePorts[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint16_t kSecondPagePorts[4] = {0x8F, 0x8B, 0x89, 0x8A};

}  // namespace

void WaitMilliseconds(uint32_t ms) {
    MachineTime until = Now() + MillisecondsToMachineTime(ms);
    while (Now() < until) PortIn(kIdlePort);
}

bool DspReset(uint16_t base) {
    PortOut(base + 0x06, 1);
    // These reads let machine time pass with the reset bit held; a Sound Blaster DSP wants it up
    // for about 3 us before the 0.
    for (int i = 0; i < 4; ++i) PortIn(base + 0x06);
    PortOut(base + 0x06, 0);
    for (int i = 0; i < 100; ++i) {
        // Bit 7 of the status port says a byte is waiting, so the data port is read only then. A
        // byte other than 0xAA is dropped and the polling goes on.
        if ((PortIn(base + 0x0E) & 0x80) && PortIn(base + 0x0A) == 0xAA) return true;
    }
    return false;
}

void DspWrite(uint16_t base, uint8_t value) {
    while (PortIn(base + 0x0C) & 0x80) WaitForInterrupt();
    PortOut(base + 0x0C, value);
}

void ProgramDma(uint8_t channel, uint32_t address, uint16_t count, uint8_t mode) {
    bool second = channel >= 4;
    uint8_t sub = channel % 4;
    // The second controller's registers lie two ports apart from 0xC0 up: 0x0A becomes 0xD4 and
    // 0x0C becomes 0xD8.
    auto port = [second](int first_port) {
        return static_cast<uint16_t>(second ? 0xC0 + 2 * first_port : first_port);
    };
    // Channels 5-7 count in words: address 0x23456 gives offset 0x1A2B, while the page stays 0x02.
    uint16_t offset = static_cast<uint16_t>(second ? (address >> 1) & 0xFFFF : address & 0xFFFF);
    uint8_t page = static_cast<uint8_t>(address >> 16);
    PortOut(port(0x0A), static_cast<uint8_t>(4 | sub));
    // Clears the byte flip-flop, so that each pair of writes below lands as low byte, then high
    // byte.
    PortOut(port(0x0C), 0);
    PortOut(port(2 * sub), static_cast<uint8_t>(offset));
    PortOut(port(2 * sub), static_cast<uint8_t>(offset >> 8));
    PortOut(port(2 * sub + 1), static_cast<uint8_t>(count));
    PortOut(port(2 * sub + 1), static_cast<uint8_t>(count >> 8));
    PortOut(second ? kSecondPagePorts[sub] : kFirstPagePorts[sub], page);
    PortOut(port(0x0B), static_cast<uint8_t>(mode | sub));
    PortOut(port(0x0A), sub);
}

void FmWrite(uint8_t reg, uint8_t value) {
    PortOut(0x388, reg);
    for (int i = 0; i < 6; ++i) PortIn(0x388);
    PortOut(0x389, value);
    for (int i = 0; i < 35; ++i) PortIn(0x388);
}

void RenderDue(std::vector<int16_t>* stereo) {
    int64_t frames = AudioFramesDue(Now());
    size_t at = stereo->size();
    // Two samples a frame. The write position is an index because resizing may move the buffer.
    stereo->resize(at + 2 * static_cast<size_t>(frames));
    RenderAudio(stereo->data() + at, static_cast<int>(frames));
}

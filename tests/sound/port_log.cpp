// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/sound/port_log.h"

#include "pc/cpu.h"
#include "pc/private/devices.h"

// Puts port handlers in place of the sound hardware: writes are appended to one shared log with
// the interrupt state and time, and reads answer with fixed or test-set bytes. A test maps ports
// with RecordFmChip or RecordSoundCard, runs its code, then filters the log with WritesTo or
// FmRegisterWrites. No function here empties the log, so a caller that wants only its own writes
// clears it first.
std::vector<PortWrite> PortLog;
uint8_t FmStatus = 0;
uint8_t DmaStatus[2] = {0, 0};

namespace {

uint16_t g_card_base = 0x220;

void Record(uint16_t port, uint8_t value) {
    PortLog.push_back({port, value, InterruptsEnabled(), Now()});
}

uint8_t ReadFm(uint16_t) {
    return FmStatus;
}

uint8_t ReadCard(uint16_t port) {
    // The offset from the base picks the answer: with base 0x220, port 0x22A reads 0xAA, the byte
    // a reset waits for, and 0x22C reads 0x7F, whose clear bit 7 means ready for a byte.
    switch (port - g_card_base) {
        case 0x0A:
            return 0xAA;
        case 0x0C:
            return 0x7F;
        case 0x0E:
            return 0xFF;
        default:
            return 0xFF;
    }
}

uint8_t ReadDma(uint16_t port) {
    if (port == 0x08 || port == 0xD0) {
        // A reference, so that the clearing below reaches the global; a second read returns 0
        // until the test sets the status again.
        uint8_t& status = DmaStatus[port == 0xD0 ? 1 : 0];
        uint8_t value = status;
        status = 0;
        return value;
    }
    return 0;
}

}  // namespace

std::vector<uint8_t> WritesTo(uint16_t port) {
    std::vector<uint8_t> values;
    for (const PortWrite& w : PortLog) {
        if (w.port == port) values.push_back(w.value);
    }
    return values;
}

void RecordFmChip() {
    MapPorts(0x388, 0x389, ReadFm, Record);
}

std::vector<std::pair<int, int>> FmRegisterWrites() {
    std::vector<std::pair<int, int>> writes;
    int reg = -1;
    for (const PortWrite& w : PortLog) {
        if (w.port == 0x388) {
            reg = w.value;
        } else if (w.port == 0x389) {
            writes.emplace_back(reg, w.value);
            // One register write serves one data write: 20h to 388h, then 01h and 02h to 389h,
            // gives (0x20, 1) and (-1, 2).
            reg = -1;
        }
    }
    return writes;
}

void RecordSoundCard(uint16_t base) {
    g_card_base = base;
    MapPorts(base, uint16_t(base + 0x0F), ReadCard, Record);
    MapPorts(0x00, 0x0F, ReadDma, Record);
    MapPorts(0x81, 0x8F, ReadDma, Record);
    MapPorts(0xC0, 0xDF, ReadDma, Record);
}

std::vector<uint8_t> MakeSample(uint16_t length, uint16_t rate) {
    std::vector<uint8_t> sample = {'.',
                                   'S',
                                   'M',
                                   'P',
                                   uint8_t(length),
                                   uint8_t(length >> 8),
                                   uint8_t(rate),
                                   uint8_t(rate >> 8)};
    // 37 is odd, so the data runs through all 64 values from 0x80 to 0xBF before repeating: 0x80,
    // 0xA5, 0x8A and so on.
    for (uint32_t i = 0; i < length; ++i) sample.push_back(uint8_t(0x80 + (i * 37) % 64));
    return sample;
}

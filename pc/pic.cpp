// SPDX-License-Identifier: GPL-2.0-or-later
// Two 8259 programmable interrupt controllers: the master at 20h/21h serves lines 0..7, the
// slave at A0h/A1h serves lines 8..15 through the master's line 2. Edge-triggered requests,
// mask register, in-service register and fixed priority (line 0 highest): a request is served
// only when no interrupt of its level or a higher one is in service, so an interrupt that is
// never acknowledged blocks its own level and every lower one.
#include "pc/private/pic.h"

#include "pc/private/devices.h"

namespace {

constexpr uint8_t kCascadeLine = 2;
constexpr uint8_t kEoiMask = 0xE0;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;
constexpr uint8_t kIcw1 = 0x10;
constexpr uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kIcw1Single = 0x02;
constexpr uint8_t kOcw3Mask = 0x18;
constexpr uint8_t kOcw3 = 0x08;
constexpr uint8_t kOcw3ReadIsr = 0x03;
constexpr uint8_t kOcw3ReadIrr = 0x02;

struct Controller {
    uint8_t request;      // IRR
    uint8_t in_service;   // ISR
    uint8_t mask;         // IMR
    uint8_t vector_base;  // ICW2
    uint8_t init_step;    // 0: ready; 2..4: the initialisation word expected next
    bool needs_icw4;
    bool single;
    bool read_in_service;  // OCW3: the command port reads ISR instead of IRR
};

Controller g_master;
Controller g_slave;

// The lowest set bit, or 8 when none.
uint8_t LowestBit(uint8_t bits) {
    return bits ? static_cast<uint8_t>(__builtin_ctz(bits)) : 8;
}

// The line a controller would present now, or 8: the highest-priority unmasked request
// above every level in service.
uint8_t Presented(const Controller& pic, uint8_t requests) {
    uint8_t line = LowestBit(requests & static_cast<uint8_t>(~pic.mask));
    if (line == 8) {
        return 8;
    }
    uint8_t level_and_above = static_cast<uint8_t>((2u << line) - 1);
    return (pic.in_service & level_and_above) ? 8 : line;
}

uint8_t MasterRequests() {
    uint8_t requests = g_master.request;
    if (Presented(g_slave, g_slave.request) != 8) {
        requests |= 1u << kCascadeLine;
    }
    return requests;
}

void EndOfInterrupt(Controller& pic, uint8_t command) {
    if ((command & kEoiMask) == kNonSpecificEoi) {
        uint8_t line = LowestBit(pic.in_service);
        if (line != 8) {
            pic.in_service &= static_cast<uint8_t>(~(1u << line));
        }
    } else if ((command & kEoiMask) == kSpecificEoi) {
        pic.in_service &= static_cast<uint8_t>(~(1u << (command & 7)));
    }
}

void WriteCommand(Controller& pic, uint8_t value) {
    if (value & kIcw1) {
        pic.init_step = 2;
        pic.needs_icw4 = value & kIcw1NeedsIcw4;
        pic.single = value & kIcw1Single;
        pic.mask = 0;
        pic.in_service = 0;
        pic.request = 0;
        pic.read_in_service = false;
    } else if ((value & kOcw3Mask) == kOcw3) {
        if ((value & kOcw3ReadIsr) == kOcw3ReadIsr) {
            pic.read_in_service = true;
        } else if ((value & kOcw3ReadIsr) == kOcw3ReadIrr) {
            pic.read_in_service = false;
        }
    } else {
        EndOfInterrupt(pic, value);
    }
}

void WriteData(Controller& pic, uint8_t value) {
    switch (pic.init_step) {
        case 2:
            pic.vector_base = value & 0xF8;
            pic.init_step = pic.single ? (pic.needs_icw4 ? 4 : 0) : 3;
            break;
        case 3:
            pic.init_step = pic.needs_icw4 ? 4 : 0;
            break;
        case 4:
            pic.init_step = 0;
            break;
        default:
            pic.mask = value;
            break;
    }
}

Controller& ControllerAt(uint16_t port) {
    return (port & 0x80) ? g_slave : g_master;
}

uint8_t ReadPort(uint16_t port) {
    Controller& pic = ControllerAt(port);
    if (port & 1) {
        return pic.mask;
    }
    return pic.read_in_service ? pic.in_service : pic.request;
}

void WritePort(uint16_t port, uint8_t value) {
    PicChanged();
    Controller& pic = ControllerAt(port);
    if (port & 1) {
        WriteData(pic, value);
    } else {
        WriteCommand(pic, value);
    }
}

// The state the BIOS leaves: vectors 8 and 70h; the timer, keyboard, cascade and mouse
// lines unmasked, the others masked until their driver unmasks them.
void Reset() {
    g_master = Controller{0, 0, 0xF8, 0x08, 0, false, false, false};
    g_slave = Controller{0, 0, 0xEF, 0x70, 0, false, false, false};
    PicChanged();
    MapPorts(0x20, 0x21, ReadPort, WritePort);
    MapPorts(0xA0, 0xA1, ReadPort, WritePort);
}

}  // namespace

extern const Device PicDevice = {"pic", Reset, nullptr, nullptr};

void RaiseIrq(uint8_t line) {
    PicChanged();
    if (line < 8) {
        g_master.request |= 1u << line;
    } else if (line < 16) {
        g_slave.request |= 1u << (line - 8);
    }
}

bool PicAcknowledge(uint8_t* vector) {
    uint8_t line = Presented(g_master, MasterRequests());
    if (line == 8) {
        return false;
    }
    g_master.in_service |= 1u << line;
    if (line == kCascadeLine) {
        uint8_t slave_line = Presented(g_slave, g_slave.request);
        if (slave_line != 8) {
            g_slave.request &= static_cast<uint8_t>(~(1u << slave_line));
            g_slave.in_service |= 1u << slave_line;
            *vector = g_slave.vector_base + slave_line;
            return true;
        }
    }
    g_master.request &= static_cast<uint8_t>(~(1u << line));
    *vector = g_master.vector_base + line;
    return true;
}

bool PicHasRequest() {
    uint8_t master = MasterRequests() & static_cast<uint8_t>(~g_master.mask);
    return master != 0;
}

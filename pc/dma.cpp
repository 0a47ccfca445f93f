// SPDX-License-Identifier: GPL-2.0-or-later
// The 8237 DMA controllers: the first at ports 00h-0Fh (channels 0-3, bytes), the second at
// C0h-DFh with its registers on even ports (channels 4-7, words), and the page registers at
// 81h-8Fh. What a device takes through a channel is accounted when the transfer ends or is
// cut short, so the address, count and terminal-count bits read back as the 8237's would.
#include "pc/private/dma.h"

#include "pc/memory.h"
#include "pc/private/devices.h"

namespace {

constexpr uint8_t kModeAutoInit = 0x10;
constexpr uint8_t kModeDecrement = 0x20;
// The first controller's requests pass through this channel, so its mask also gates channels 0 to
// 3.
constexpr uint8_t kCascadeChannel = 4;

// Which page register (81h + index) serves which channel: 87h, 83h, 81h, 82h, 8Fh, 8Bh, 89h, 8Ah.
constexpr uint8_t kPagePortOfChannel[kDmaChannels] = {0x87, 0x83, 0x81, 0x82,
                                                      0x8F, 0x8B, 0x89, 0x8A};
constexpr uint16_t kFirstPagePort = 0x81;
constexpr uint16_t kLastPagePort = 0x8F;

// The base pair keeps what the program wrote, for auto-initialise to reload; the current pair
// moves as transfers are accounted. A count holds one less than the number of units: 3 means four
// bytes, or four words on channels 4 to 7.
struct Channel {
    uint16_t base_address;
    uint16_t base_count;
    uint16_t address;
    uint16_t count;
    uint8_t mode;
    bool masked;
    // A device transfer in progress.
    bool busy;
    // Counted in bytes even on a word channel; UnitsOf converts when the transfer is accounted.
    uint32_t bytes;
    MachineTime start, end;
};

struct Controller {
    // One flip-flop serves the address and count registers of all four channels, so reading or
    // writing a single byte of one register shifts which half the next access reaches on another.
    bool flip_flop;          // false: the next byte is the low one
    uint8_t terminal_count;  // bits 0-3
    uint8_t command;
};

Channel g_channels[kDmaChannels];
Controller g_controllers[2];
uint8_t g_page_latches[kLastPagePort - kFirstPagePort + 1];
DmaMaskListener g_mask_listener = nullptr;

bool IsWordChannel(uint8_t channel) {
    return channel >= 4;
}
Controller& ControllerOf(uint8_t channel) {
    return g_controllers[channel / 4];
}
uint8_t& PageOf(uint8_t channel) {
    return g_page_latches[kPagePortOfChannel[channel] - kFirstPagePort];
}

// The page stays fixed while the 16-bit address wraps, so a transfer never carries into the next
// page. A word channel drops page bit 0 because the doubled address supplies bit 16: page 03h with
// address 8001h gives 20000h + 10002h = 30002h.
uint32_t PhysicalOf(uint8_t channel, uint16_t address) {
    uint32_t page = PageOf(channel);
    uint32_t physical = IsWordChannel(channel) ? ((page & 0xFE) << 16) | (uint32_t{address} << 1)
                                               : (page << 16) | address;
    return physical % kMemorySize;
}

// The cast wraps the result to 16 bits in both directions: one unit down from 0000h is FFFFh.
uint16_t Step(const Channel& c, uint16_t address, uint32_t units) {
    uint32_t moved = c.mode & kModeDecrement ? address - units : address + units;
    return static_cast<uint16_t>(moved);
}

// Moves the channel on by `units` transfer cycles: the terminal count is reached when the
// count passes below 0; auto-initialise reloads the base registers, otherwise the channel
// masks itself there.
void Consume(uint8_t channel, uint32_t units) {
    Channel& c = g_channels[channel];
    // Units equal to the count leave it at 0 with one unit still to go, so the terminal count is
    // not reached yet.
    if (units <= c.count) {
        c.address = Step(c, c.address, units);
        c.count = static_cast<uint16_t>(c.count - units);
        return;
    }
    ControllerOf(channel).terminal_count |= static_cast<uint8_t>(1u << (channel % 4));
    if (!(c.mode & kModeAutoInit)) {
        // Only the count + 1 units left in the block move the address; units beyond the terminal
        // count are dropped.
        c.address = Step(c, c.address, uint32_t{c.count} + 1);
        c.count = 0xFFFF;
        c.masked = true;
        return;
    }
    // Whole passes through the block cancel out, leaving the position in the last one. With count
    // and base count 3, 10 units give (10 - 3 - 1) % 4 = 2: the address is two units past the base
    // and the count is 1. The 32-bit sum keeps a base count of FFFFh from making the divisor 0.
    uint32_t rest = (units - c.count - 1) % (uint32_t{c.base_count} + 1);
    c.address = Step(c, c.base_address, rest);
    c.count = static_cast<uint16_t>(c.base_count - rest);
}

// An odd byte still costs a whole word cycle: 5 bytes are 3 units.
uint32_t UnitsOf(uint8_t channel, uint32_t bytes) {
    return IsWordChannel(channel) ? (bytes + 1) / 2 : bytes;
}

void FinishTransfer(uint8_t channel, uint32_t bytes) {
    g_channels[channel].busy = false;
    DeviceEventsChanged();
    Consume(channel, UnitsOf(channel, bytes));
}

// Accounts every device transfer that has ended by `now`.
void Settle(MachineTime now) {
    for (uint8_t ch = 0; ch < kDmaChannels; ++ch) {
        if (g_channels[ch].busy && g_channels[ch].end <= now)
            FinishTransfer(ch, g_channels[ch].bytes);
    }
}

// The listener hears of changes only, after the new state is stored, so it can already query it. A
// change of channel 4 is reported as channel 4 alone, though it gates 0 to 3 as well.
void SetMask(uint8_t channel, bool masked) {
    bool was = g_channels[channel].masked;
    g_channels[channel].masked = masked;
    if (was != masked && g_mask_listener) g_mask_listener(channel, masked);
}

uint8_t ReadRegister(uint8_t controller, uint8_t reg) {
    // Transfers that have ended must be accounted first, or the program would read registers from
    // before them.
    Settle(Now());
    Controller& k = g_controllers[controller];
    if (reg < 8) {
        const Channel& c = g_channels[controller * 4 + reg / 2];
        uint16_t value = reg % 2 ? c.count : c.address;
        bool high = k.flip_flop;
        k.flip_flop = !k.flip_flop;
        return static_cast<uint8_t>(high ? value >> 8 : value);
    }
    if (reg == 8) {
        uint8_t requests = 0;
        for (uint8_t i = 0; i < 4; ++i) {
            if (g_channels[controller * 4 + i].busy) requests |= static_cast<uint8_t>(0x10 << i);
        }
        // Channel 2 in progress and a terminal count on channel 1 read as 42h. Reading clears the
        // terminal-count bits, but not the request bits, which follow the busy flags.
        uint8_t status = static_cast<uint8_t>(k.terminal_count | requests);
        k.terminal_count = 0;
        return status;
    }
    if (reg == 15) {
        uint8_t mask = 0xF0;
        for (uint8_t i = 0; i < 4; ++i) {
            if (g_channels[controller * 4 + i].masked) mask |= static_cast<uint8_t>(1 << i);
        }
        return mask;
    }
    return 0xFF;
}

void WriteAddressOrCount(uint8_t controller, uint8_t reg, uint8_t value) {
    Controller& k = g_controllers[controller];
    Channel& c = g_channels[controller * 4 + reg / 2];
    uint16_t& base = reg % 2 ? c.base_count : c.base_address;
    base = k.flip_flop ? static_cast<uint16_t>((base & 0x00FF) | (value << 8))
                       : static_cast<uint16_t>((base & 0xFF00) | value);
    (reg % 2 ? c.count : c.address) = base;
    k.flip_flop = !k.flip_flop;
}

void WriteRegister(uint8_t controller, uint8_t reg, uint8_t value) {
    DeviceEventsChanged();
    // Ended transfers are accounted under the old mode, count and mask before the write changes
    // them.
    Settle(Now());
    Controller& k = g_controllers[controller];
    uint8_t first = static_cast<uint8_t>(controller * 4);
    switch (reg) {
        case 8:
            k.command = value;
            break;
        case 10:
            // Bits 0-1 pick the channel and bit 2 is its new mask: 06h masks channel 2 of this
            // controller.
            SetMask(static_cast<uint8_t>(first + (value & 3)), value & 4);
            break;
        case 11:
            g_channels[first + (value & 3)].mode = value;
            break;
        case 12:
            k.flip_flop = false;
            break;
        case 13:  // master clear
            k.flip_flop = false;
            k.terminal_count = 0;
            k.command = 0;
            // Goes through SetMask so that the listener learns of each channel that was open.
            for (uint8_t i = 0; i < 4; ++i) SetMask(static_cast<uint8_t>(first + i), true);
            break;
        case 14:
            for (uint8_t i = 0; i < 4; ++i) SetMask(static_cast<uint8_t>(first + i), false);
            break;
        case 15:
            for (uint8_t i = 0; i < 4; ++i)
                SetMask(static_cast<uint8_t>(first + i), value >> i & 1);
            break;
        default:
            if (reg < 8) WriteAddressOrCount(controller, reg, value);
            break;
    }
}

uint8_t ReadFirst(uint16_t port) {
    return ReadRegister(0, static_cast<uint8_t>(port & 0x0F));
}
void WriteFirst(uint16_t port, uint8_t value) {
    WriteRegister(0, static_cast<uint8_t>(port & 0x0F), value);
}
// The second controller decodes address lines 1-4: odd ports alias the even one below.
uint8_t ReadSecond(uint16_t port) {
    // Port D4h gives (D4h - C0h) >> 1 = 10, the single-mask register, and D5h gives the same.
    return ReadRegister(1, static_cast<uint8_t>((port - 0xC0) >> 1));
}
void WriteSecond(uint16_t port, uint8_t value) {
    WriteRegister(1, static_cast<uint8_t>((port - 0xC0) >> 1), value);
}
uint8_t ReadPage(uint16_t port) {
    return g_page_latches[port - kFirstPagePort];
}
void WritePage(uint16_t port, uint8_t value) {
    // Nothing needs settling here, since accounting a transfer moves the address and count but
    // never the page.
    g_page_latches[port - kFirstPagePort] = value;
}

void Reset() {
    for (Channel& c : g_channels) c = Channel{};
    // Must follow the clearing loop, which leaves every channel unmasked.
    for (Channel& c : g_channels) c.masked = true;
    g_channels[kCascadeChannel].masked = false;  // the BIOS enables the cascade at power-on
    for (Controller& k : g_controllers) k = Controller{};
    for (uint8_t& latch : g_page_latches) latch = 0;
    MapPorts(0x00, 0x0F, ReadFirst, WriteFirst);
    MapPorts(0xC0, 0xDF, ReadSecond, WriteSecond);
    MapPorts(kFirstPagePort, kLastPagePort, ReadPage, WritePage);
}

// The earliest end among the running transfers, or kNever when none runs; Settle does the
// accounting once that time has come.
MachineTime NextEvent() {
    MachineTime next = kNever;
    for (const Channel& c : g_channels) {
        if (c.busy && c.end < next) next = c.end;
    }
    return next;
}

}  // namespace

extern const Device DmaDevice = {"dma", Reset, Settle, NextEvent};

bool DmaChannelMasked(uint8_t channel) {
    // A channel that does not exist counts as masked, which also makes DmaPeek return 0 before it
    // indexes the array.
    if (channel >= kDmaChannels) return true;
    return g_channels[channel].masked || (channel < 4 && g_channels[kCascadeChannel].masked);
}

uint32_t DmaPeek(uint8_t channel, uint8_t* out, uint32_t max) {
    if (DmaChannelMasked(channel)) return 0;
    // Works on a copy, so looking ahead moves no register; the real channel advances in Consume.
    Channel c = g_channels[channel];
    uint32_t unit_bytes = IsWordChannel(channel) ? 2 : 1;
    uint32_t n = 0;
    while (n < max) {
        uint32_t physical = PhysicalOf(channel, c.address);
        // An odd `max` on a word channel ends the copy after the low byte of the last word.
        for (uint32_t i = 0; i < unit_bytes && n < max; ++i) {
            out[n++] = *PhysicalPointer((physical + i) % kMemorySize);
        }
        c.address = Step(c, c.address, 1);
        // Tested before the decrement, so a count of 0 still yields one unit. An auto-initialising
        // byte channel at its base with count 1 and `max` 5 delivers bytes 0, 1, 0, 1, 0; without
        // auto-initialise it stops after two.
        if (c.count-- != 0) continue;
        if (!(c.mode & kModeAutoInit)) break;
        c.address = c.base_address;
        c.count = c.base_count;
    }
    return n;
}

// Only records the transfer: address and count stay put until Settle finds `end` passed or
// DmaEndDeviceTransfer cuts it short.
void DmaBeginDeviceTransfer(uint8_t channel, uint32_t bytes, MachineTime start, MachineTime end) {
    if (channel >= kDmaChannels) return;
    Channel& c = g_channels[channel];
    c.busy = true;
    c.bytes = bytes;
    c.start = start;
    c.end = end;
    DeviceEventsChanged();
}

void DmaEndDeviceTransfer(uint8_t channel) {
    // A transfer already settled is no longer busy, so ending it again accounts nothing twice.
    if (channel >= kDmaChannels || !g_channels[channel].busy) return;
    const Channel& c = g_channels[channel];
    MachineTime now = Now();
    uint32_t taken = c.bytes;
    if (now < c.end) {
        MachineTime elapsed = now > c.start ? now - c.start : 0;
        // The share of bytes taken follows the share of time gone, rounded down: 100 bytes over
        // 1000 time units, stopped after 250, count as 25. Stopped before its start, it counts as
        // 0.
        taken = static_cast<uint32_t>(elapsed * c.bytes / (c.end - c.start));
    }
    FinishTransfer(channel, taken);
}

void DmaSetMaskListener(DmaMaskListener listener) {
    g_mask_listener = listener;
}

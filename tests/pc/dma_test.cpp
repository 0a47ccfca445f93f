// SPDX-License-Identifier: GPL-2.0-or-later
// The DMA controllers at the port level: both controllers' address, count, page, mode and
// mask registers as a device takes bytes through them, and the terminal-count status.
#include "pc/private/dma.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "tests/pc/port_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// Mode bytes with the channel bits (0 and 1) left at zero. "Read" is the controller's view: it
// reads memory and hands the bytes to the device. Bit 4 is the only difference between the two and
// turns on auto-initialise.
constexpr uint8_t kSingleCycleRead = 0x48;
constexpr uint8_t kAutoInitRead = 0x58;

uint16_t StatusPort(uint8_t channel) {
    return channel < 4 ? 0x08 : 0xD0;
}
uint16_t AddressPort(uint8_t channel) {
    // The second controller's registers lie two ports apart, so each address and count pair takes
    // four: channel 5 has its address at 0xC4 and its count at 0xC6.
    return channel < 4 ? 2 * channel : 0xC0 + 4 * (channel - 4);
}

uint16_t ReadWord(uint16_t port) {
    // Resets the controller's byte flip-flop, whatever the value written, so that the next read
    // gives the low byte. Without it a read could start at the high half.
    PortOut(port < 0xC0 ? 0x0C : 0xD8, 0);
    // Read in a statement of its own, because C++ leaves the order of the two operands of | open.
    uint8_t low = PortIn(port);
    return static_cast<uint16_t>(low | PortIn(port) << 8);
}

void FillPattern(uint32_t address, uint32_t bytes) {
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, the longest block in
    // kCases, so a shifted block shows.
    for (uint32_t i = 0; i < bytes; ++i) {
        *PhysicalPointer(address + i) = static_cast<uint8_t>(i * 7 + 3);
    }
}

struct Case {
    uint8_t channel;
    uint32_t address;  // on an odd page for every channel
    uint16_t count;    // units minus one: bytes on 0-3, words on 5-7
};
// Channel 4 is left out, being the cascade. A count of 0 still moves one unit, two bytes on
// channel 7.
const Case kCases[] = {{0, 0x30000, 99}, {1, 0x50010, 255}, {2, 0x70000, 1}, {3, 0x1FF00, 15},
                       {5, 0x30000, 49}, {6, 0x50020, 7},   {7, 0x70000, 0}};

// What a program saw on one channel, for the test body.
struct Seen {
    bool masked_before, masked_after;
    std::vector<uint8_t> peeked;
    uint16_t address, count;
    uint8_t status, status_again;
};

// Programs the channel of `c`, lets a device take its block and notes what the ports show.
int ProgramAndTake(const Case& c, Seen& seen) {
    uint32_t units = uint32_t{c.count} + 1;
    uint32_t bytes = c.channel < 4 ? units : 2 * units;
    FillPattern(c.address, bytes + 16);
    seen.masked_before = DmaChannelMasked(c.channel);
    ProgramDma(c.channel, c.address, c.count, kSingleCycleRead);
    seen.masked_after = DmaChannelMasked(c.channel);
    seen.peeked.resize(bytes + 16);
    // Asks for 16 bytes more than the block and keeps what was delivered, so running past the end
    // shows as a wrong size.
    seen.peeked.resize(DmaPeek(c.channel, seen.peeked.data(), bytes + 16));
    DmaBeginDeviceTransfer(c.channel, bytes, Now(), Now() + 1000);
    // 2 ms is about 2,386 clocks, well past the 1,000 the transfer takes.
    WaitMilliseconds(2);
    seen.address = ReadWord(AddressPort(c.channel));
    seen.count = ReadWord(static_cast<uint16_t>(AddressPort(c.channel) + (c.channel < 4 ? 1 : 2)));
    seen.status = PortIn(StatusPort(c.channel));
    // Reading the status clears its terminal-count bits, so this second read must find them gone.
    seen.status_again = PortIn(StatusPort(c.channel));
    return 0;
}

TEST(DmaTest, ChannelsDeliverTheirBlockAndReachTerminalCount) {
    for (const Case& c : kCases) {
        Seen seen = {};
        ASSERT_EQ(RunTestProgram([&] { return ProgramAndTake(c, seen); }), 0);
        uint32_t bytes = c.channel < 4 ? uint32_t{c.count} + 1 : 2 * (uint32_t{c.count} + 1);
        SCOPED_TRACE(int{c.channel});
        EXPECT_TRUE(seen.masked_before);
        EXPECT_FALSE(seen.masked_after);
        ASSERT_EQ(seen.peeked.size(), bytes);
        for (uint32_t i = 0; i < bytes; ++i) {
            ASSERT_EQ(seen.peeked[i], static_cast<uint8_t>(i * 7 + 3)) << i;
        }
        // Channels 5-7 count addresses in words: 0x50020 becomes 0x28010, of which the register
        // holds 0x8010, and eight words later 0x8018.
        uint16_t start = static_cast<uint16_t>(c.channel < 4 ? c.address : c.address >> 1);
        EXPECT_EQ(seen.address, static_cast<uint16_t>(start + c.count + 1));
        // The count passes zero and stops at 0xFFFF, one step beyond the last unit.
        EXPECT_EQ(seen.count, 0xFFFF);
        EXPECT_EQ(seen.status & 0x0F, 1 << (c.channel % 4));
        EXPECT_EQ(seen.status_again & 0x0F, 0);
    }
}

TEST(DmaTest, AutoInitialiseRepeatsTheBlockAndReloads) {
    int status = RunTestProgram([] {
        FillPattern(0x40000, 16);
        ProgramDma(1, 0x40000, 3, kAutoInitRead);
        uint8_t bytes[10];
        uint32_t n = DmaPeek(1, bytes, 10);
        // The block is four bytes long, so byte 4 is byte 0 again and byte 9 is byte 1.
        bool repeats = n == 10 && bytes[4] == bytes[0] && bytes[9] == bytes[1];
        DmaBeginDeviceTransfer(1, 6, Now(), Now() + 100);
        WaitMilliseconds(1);
        uint16_t address = ReadWord(2);
        uint16_t count = ReadWord(3);
        // Six bytes are one whole block and two more: after the reload the address is 0 + 2 and
        // the count 3 - 2. The channel stays unmasked.
        bool reloaded = address == 2 && count == 1 && !DmaChannelMasked(1);
        return (repeats ? 1 : 0) + (reloaded ? 2 : 0) + ((PortIn(0x08) & 2) ? 4 : 0);
    });
    EXPECT_EQ(status, 7);
}

TEST(DmaTest, TransferCutShortAdvancesByWhatWasTaken) {
    int status = RunTestProgram([] {
        ProgramDma(1, 0x40000, 999, kSingleCycleRead);
        MachineTime start = Now();
        // 1,000 bytes over 10,000 clocks is one every 10, so stopping after 2,500 leaves about 250
        // taken.
        DmaBeginDeviceTransfer(1, 1000, start, start + 10000);
        while (Now() < start + 2500) PortIn(0x80);
        DmaEndDeviceTransfer(1);
        uint16_t count = ReadWord(3);
        // A terminal count would be wrong for an unfinished block, and -1 falls outside the
        // accepted range.
        return (PortIn(0x08) & 2) ? -1 : 999 - count;
    });
    EXPECT_NEAR(status, 250, 2);
}

TEST(DmaTest, MaskPortsAndTheCascade) {
    int status = RunTestProgram([] {
        int bits = 0;
        PortOut(0x0E, 0);  // clear the first controller's masks
        bits |= DmaChannelMasked(2) ? 0 : 1;
        PortOut(0x0F, 0x05);  // mask 0 and 2 only
        bits |= DmaChannelMasked(0) && !DmaChannelMasked(1) && DmaChannelMasked(2) ? 2 : 0;
        bits |= (PortIn(0x0F) & 0x0F) == 0x05 ? 4 : 0;
        PortOut(0xD4, 4 | 0);  // mask channel 4: the cascade of channels 0-3
        // Channel 1's own mask is clear here, so only the cascade can make it count as masked.
        bits |= DmaChannelMasked(1) ? 8 : 0;
        // The cascade must be open again first, or it would hide whether the master clear set the
        // masks itself.
        PortOut(0xD4, 0);
        PortOut(0x0D, 0);  // master clear masks every channel of the first controller
        bits |= DmaChannelMasked(1) && DmaChannelMasked(3) ? 16 : 0;
        return bits;
    });
    EXPECT_EQ(status, 31);
}

TEST(DmaTest, PageRegistersReadBack) {
    int status = RunTestProgram([] {
        const uint16_t ports[] = {0x81, 0x82, 0x83, 0x87, 0x89, 0x8A, 0x8B};
        // All ports are written, each with a different value, before any is read, so two sharing a
        // register would show. The status names the first port that fails.
        for (uint16_t p : ports) PortOut(p, static_cast<uint8_t>(p + 1));
        for (uint16_t p : ports) {
            if (PortIn(p) != static_cast<uint8_t>(p + 1)) return int{p};
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace

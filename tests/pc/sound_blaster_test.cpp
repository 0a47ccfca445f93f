// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's DSP at the port level: reset, output transfers through the DMA channel,
// their end (terminal count and interrupt) and the ways to stop them.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/cpu.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "tests/pc/port_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// Runs small guest programs on the emulated PC and judges the sound card by what its ports, the
// DMA status and its interrupt show. A program first hooks the card's interrupt, then resets the
// DSP, sets up the DMA channel and sends the DSP its command bytes. The handler leaves its count
// and time in `irq_count` and `irq_time`, on which the programs wait. `card_irq` picks the hooked
// line and has to agree with the configured card before the program starts. Several programs pack
// their findings into one number as their exit status.
constexpr uint16_t kBase = 0x220;
constexpr uint32_t kBuffer = 0x20000;
constexpr uint8_t kSingleCycleRead = 0x48;  // single, increment, no auto-init, read
// The extra bit 0x10 makes the channel reload its address and count at terminal count instead of
// stopping there.
constexpr uint8_t kAutoInitRead = 0x58;

// Interrupts of the card seen by the test program.
int irq_count = 0;
// Time of the latest interrupt; a later one overwrites it.
MachineTime irq_time = 0;
uint8_t card_irq = 7;

// The line the card's interrupt arrives on: IRQ 2 comes in as IRQ 9 on the AT.
uint8_t ArrivingLine() {
    return card_irq == 2 ? 9 : card_irq;
}

void CardInterrupt() {
    ++irq_count;
    irq_time = Now();
    // Reading the status port takes the card's interrupt line down; without it the next transfer's
    // end would go unseen.
    PortIn(kBase + 0x0E);
    if (ArrivingLine() >= 8) PortOut(0xA0, 0x20);
    PortOut(0x20, 0x20);
}

void InstallCardInterrupt() {
    irq_count = 0;
    irq_time = 0;
    uint8_t line = ArrivingLine();
    uint8_t vector = static_cast<uint8_t>(line < 8 ? 8 + line : 0x70 + line - 8);
    WriteVectorTable(vector, CardInterrupt);
    if (line < 8) {
        // Clears this line's mask bit only and keeps the others; the vector is already in place
        // when the line opens.
        PortOut(0x21, static_cast<uint8_t>(PortIn(0x21) & ~(1 << line)));
    } else {
        PortOut(0xA1, static_cast<uint8_t>(PortIn(0xA1) & ~(1 << (line - 8))));
    }
}

void FillBuffer(uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) *PhysicalPointer(kBuffer + i) = static_cast<uint8_t>(i);
}

// `count` is the number of bytes less one, as for the DMA channel. Time constant 211 gives 256 -
// 211 = 45 us a byte, 0xD1 turns the speaker on, and 0x14 takes the length low byte first: 999
// goes out as 0xE7, 0x03.
void StartSingleCycle(uint16_t count) {
    DspWrite(kBase, 0x40);
    DspWrite(kBase, 211);
    DspWrite(kBase, 0xD1);
    DspWrite(kBase, 0x14);
    DspWrite(kBase, static_cast<uint8_t>(count));
    DspWrite(kBase, static_cast<uint8_t>(count >> 8));
}

MachineTime MicrosecondsToTime(uint64_t us) {
    // Multiplies before it divides: dividing first would turn any time under a second into 0.
    return us * kPitClock / 1000000;
}

class SoundBlasterTest : public ::testing::Test {
  protected:
    // The configuration and `card_irq` outlive a test, so both go back to their defaults here.
    void SetUp() override {
        ResetTestConfig();
        card_irq = 7;
    }
};

// What a transfer program saw, for the test body to check.
struct TransferResult {
    bool reset_ok;
    MachineTime started;
    // Whether a channel had already reached terminal count 20 ms into the transfer.
    bool terminal_count_early;
    uint8_t status_after;
    // A second read straight after the first, to show that reading clears the terminal count bits.
    uint8_t status_again;
    int irqs;
    MachineTime irq_time;
};

constexpr uint16_t kCount = 999;  // 1,000 bytes

int SingleCycleProgram(TransferResult& result) {
    InstallCardInterrupt();
    result.reset_ok = DspReset(kBase);
    FillBuffer(kCount + 1);
    // The channel has to be ready before the DSP gets its length, because the DSP starts asking
    // for bytes then.
    ProgramDma(Config().sound_card.dma, kBuffer, kCount, kSingleCycleRead);
    StartSingleCycle(kCount);
    // Taken after the last command byte, the moment from which the transfer's length is measured.
    result.started = Now();
    // 20 ms is less than half of the 45 ms that 1,000 bytes take, so the end cannot be due yet.
    WaitMilliseconds(20);
    // The low four bits are the channels' terminal counts; the high four, pending requests, are
    // masked off.
    result.terminal_count_early = PortIn(0x08) & 0x0F;
    while (irq_count == 0) WaitForInterrupt();
    result.status_after = PortIn(0x08);
    result.status_again = PortIn(0x08);
    result.irqs = irq_count;
    result.irq_time = irq_time;
    return 0;
}

TEST_F(SoundBlasterTest, ResetAnswersWithinTheStatusReadsOfAReset) {
    int status = RunTestProgram([] { return DspReset(kBase) ? 1 : 0; });
    EXPECT_EQ(status, 1);
}

TEST_F(SoundBlasterTest, AbsentCardDoesNotAnswer) {
    Config().sound_card.present = false;
    int status = RunTestProgram([] { return DspReset(kBase) ? 1 : 0; });
    EXPECT_EQ(status, 0);
}

TEST_F(SoundBlasterTest, CardAnswersOnlyAtItsOwnPort) {
    Config().sound_card.port = 0x240;
    // Each address has its own weight: 2 means an answer at 0x240 alone, 3 would mean both.
    int status =
        RunTestProgram([] { return (DspReset(0x240) ? 2 : 0) + (DspReset(0x220) ? 1 : 0); });
    EXPECT_EQ(status, 2);
}

TEST_F(SoundBlasterTest, ResetAnswerWaitsForTheResetLineToFall) {
    int status = RunTestProgram([] {
        // The reset line goes up and is never lowered, so bit 7 of the status port has to stay
        // clear through all 200 reads.
        PortOut(kBase + 0x06, 1);
        for (int i = 0; i < 200; ++i) {
            if (PortIn(kBase + 0x0E) & 0x80) return 1;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(SoundBlasterTest, SingleCycleTransferEndsAfterItsBytesAtTheObtainedRate) {
    TransferResult result = {};
    ASSERT_EQ(RunTestProgram([&] { return SingleCycleProgram(result); }), 0);
    EXPECT_TRUE(result.reset_ok);
    EXPECT_FALSE(result.terminal_count_early);
    EXPECT_EQ(result.irqs, 1);
    // 1,000 bytes at 1,000,000 / (256 - 211) = 22,222 a second: 45 ms.
    MachineTime expected = result.started + MicrosecondsToTime(1000 * 45);
    // The tolerance of 10 us is less than one byte's 45 us, so a transfer one byte too long or too
    // short fails.
    EXPECT_NEAR(static_cast<double>(result.irq_time), static_cast<double>(expected),
                static_cast<double>(MicrosecondsToTime(10)));
    EXPECT_EQ(result.status_after & 0x0F, 0x02);
    EXPECT_EQ(result.status_again & 0x0F, 0x00);
}

TEST_F(SoundBlasterTest, TransferUsesTheConfiguredChannelAndLine) {
    struct Case {
        uint8_t dma, irq;
    };
    // The lines cover the first controller (5), the second (10) and IRQ 2, which arrives as 9.
    for (Case c : {Case{0, 5}, Case{3, 10}, Case{2, 2}}) {
        Config().sound_card.dma = c.dma;
        Config().sound_card.irq = c.irq;
        card_irq = c.irq;
        TransferResult result = {};
        ASSERT_EQ(RunTestProgram([&] { return SingleCycleProgram(result); }), 0);
        EXPECT_EQ(result.irqs, 1) << int{c.dma} << " " << int{c.irq};
        // Exactly the configured channel's bit may be set: channel 3 gives 0x08.
        EXPECT_EQ(result.status_after & 0x0F, 1 << c.dma) << int{c.dma};
    }
}

int UnacknowledgedProgram() {
    // The handler does not read the status port: the card's line stays up and a second
    // transfer's end brings no new interrupt.
    irq_count = 0;
    WriteVectorTable(8 + 7, [] {
        ++irq_count;
        PortOut(0x20, 0x20);
    });
    PortOut(0x21, static_cast<uint8_t>(PortIn(0x21) & ~0x80));
    DspReset(kBase);
    // 100 bytes at 45 us take 4.5 ms, so each transfer is over within its 10 ms wait.
    for (int round = 0; round < 2; ++round) {
        ProgramDma(1, kBuffer, 99, kSingleCycleRead);
        StartSingleCycle(99);
        WaitMilliseconds(10);
    }
    int unacknowledged = irq_count;
    // This read lowers the card's line, so the third transfer can raise it again.
    PortIn(kBase + 0x0E);
    ProgramDma(1, kBuffer, 99, kSingleCycleRead);
    StartSingleCycle(99);
    WaitMilliseconds(10);
    // One interrupt from the first two transfers and a second from the third give 1 * 10 + 2 = 12;
    // if the unread line did not matter, the result would be 23.
    return unacknowledged * 10 + irq_count;
}

TEST_F(SoundBlasterTest, InterruptNeedsTheStatusReadBeforeTheNextOne) {
    EXPECT_EQ(RunTestProgram(UnacknowledgedProgram), 12);
}

// Fills only the start, the interrupt time and the first status; the other fields keep the
// caller's zeros.
int HighSpeedProgram(TransferResult& result) {
    InstallCardInterrupt();
    DspReset(kBase);
    ProgramDma(1, kBuffer, 4409, kAutoInitRead);
    DspWrite(kBase, 0x40);
    DspWrite(kBase, 233);  // 1,000,000 / 23 = 43,478 a second
    // High-speed output takes its length beforehand through 0x48, low byte first (4409 is 0x39,
    // 0x11); 0x91 then starts it without parameters.
    DspWrite(kBase, 0x48);
    DspWrite(kBase, static_cast<uint8_t>(4409 & 0xFF));
    DspWrite(kBase, static_cast<uint8_t>(4409 >> 8));
    DspWrite(kBase, 0x91);
    result.started = Now();
    while (irq_count == 0) WaitForInterrupt();
    result.irq_time = irq_time;
    result.status_after = PortIn(0x08);
    return 0;
}

TEST_F(SoundBlasterTest, HighSpeedTransferEndsAfterItsBlock) {
    TransferResult result = {};
    ASSERT_EQ(RunTestProgram([&] { return HighSpeedProgram(result); }), 0);
    MachineTime expected = result.started + MicrosecondsToTime(4410 * 23);
    EXPECT_NEAR(static_cast<double>(result.irq_time), static_cast<double>(expected),
                static_cast<double>(MicrosecondsToTime(10)));
    EXPECT_EQ(result.status_after & 0x02, 0x02);
}

// Stops a running transfer after 10 ms in the way `stop_how` names; returns irqs * 100 + status.
int StopTransferProgram(int stop_how) {
    InstallCardInterrupt();
    DspReset(kBase);
    // 10,000 bytes last 450 ms at 45 us or 230 ms at 23 us, so the stop at 10 ms falls well inside
    // either transfer.
    ProgramDma(1, kBuffer, 9999, kAutoInitRead);
    if (stop_how == 2) {
        DspWrite(kBase, 0x40);
        DspWrite(kBase, 233);
        DspWrite(kBase, 0x48);
        DspWrite(kBase, static_cast<uint8_t>(9999 & 0xFF));
        DspWrite(kBase, static_cast<uint8_t>(9999 >> 8));
        DspWrite(kBase, 0x91);
    } else {
        StartSingleCycle(9999);
    }
    WaitMilliseconds(10);
    if (stop_how == 1) DspWrite(kBase, 0xD0);
    // Bit 2 sets the mask and the low bits name the channel: 5 masks channel 1.
    if (stop_how == 2) PortOut(0x0A, 4 | 1);
    // Longer than the whole transfer, so one that had not stopped would reach its end and
    // interrupt.
    WaitMilliseconds(1000);
    // Read before the short transfer, whose own terminal count would otherwise show up here.
    int status = PortIn(0x08) & 0x0F;
    // After the stop the DSP takes commands again: a short transfer plays to its end.
    ProgramDma(1, kBuffer, 9, kSingleCycleRead);
    StartSingleCycle(9);
    WaitMilliseconds(10);
    // Only the short transfer interrupts, which gives 1 * 100 + 0; a transfer that ran on would
    // give 202.
    return irq_count * 100 + status;
}

TEST_F(SoundBlasterTest, HaltStopsASingleCycleTransferWithoutItsInterrupt) {
    EXPECT_EQ(RunTestProgram([] { return StopTransferProgram(1); }), 100);
}

TEST_F(SoundBlasterTest, MaskingTheChannelStopsAHighSpeedTransfer) {
    EXPECT_EQ(RunTestProgram([] { return StopTransferProgram(2); }), 100);
}

TEST_F(SoundBlasterTest, HighSpeedModeIgnoresCommandsUntilTheBlockEnds) {
    int status = RunTestProgram([] {
        InstallCardInterrupt();
        DspReset(kBase);
        ProgramDma(1, kBuffer, 999, kAutoInitRead);
        DspWrite(kBase, 0x40);
        DspWrite(kBase, 233);
        DspWrite(kBase, 0x48);
        DspWrite(kBase, static_cast<uint8_t>(999 & 0xFF));
        DspWrite(kBase, static_cast<uint8_t>(999 >> 8));
        DspWrite(kBase, 0x91);
        // Halt, sent in the middle of the block. If it were obeyed, the interrupt awaited below
        // would not come.
        DspWrite(kBase, 0xD0);
        while (irq_count == 0) WaitForInterrupt();
        return irq_count;
    });
    EXPECT_EQ(status, 1);
}

TEST_F(SoundBlasterTest, TransferWaitsForItsChannelToBeUnmasked) {
    int status = RunTestProgram([] {
        InstallCardInterrupt();
        DspReset(kBase);
        ProgramDma(1, kBuffer, 99, kSingleCycleRead);
        // Masks channel 1 again after its set-up, so the DSP starts with nobody to serve its
        // requests.
        PortOut(0x0A, 4 | 1);
        StartSingleCycle(99);
        WaitMilliseconds(20);
        int before = irq_count;
        MachineTime unmasked = Now();
        // With bit 2 clear the same port opens channel 1 again.
        PortOut(0x0A, 1);
        while (irq_count == 0) WaitForInterrupt();
        MachineTime took = irq_time - unmasked;
        // The full 4.5 ms has to follow the unmasking, with 100 us to spare; time spent masked
        // must not count as played.
        bool on_time = took >= MicrosecondsToTime(100 * 45) && took < MicrosecondsToTime(4600);
        return before * 10 + (on_time ? 1 : 0);
    });
    EXPECT_EQ(status, 1);
}

TEST_F(SoundBlasterTest, VersionAndMixerPortsAnswer) {
    int status = RunTestProgram([] {
        DspReset(kBase);
        DspWrite(kBase, 0xE1);
        // The two reads are separate statements because the order matters: the major version comes
        // first.
        uint8_t major = PortIn(kBase + 0x0A);
        uint8_t minor = PortIn(kBase + 0x0A);
        PortOut(kBase + 0x04, 0x0E);
        PortOut(kBase + 0x05, 0x11);
        // Version 3.02 and the mixer register's value read back make 0x03, 0x02, 0x11.
        return major * 0x10000 + minor * 0x100 + PortIn(kBase + 0x05);
    });
    EXPECT_EQ(status, 0x030211);
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Digital sample playback: what reaches the DSP and the DMA controller, the interrupt at the
// end of a sample on either interrupt controller, and the bounded waits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/private/devices.h"
#include "runtime/dos_bios.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "tests/sound/port_log.h"
#include "tests/support/test_machine.h"

namespace {

// Plays made-up samples through the playback code inside a test program and compares the outcome
// with hand-worked values. Most of the port tests call RecordSoundCard and read PortLog back,
// clearing it first so that only the call under test is seen. The interrupt tests and the busy-DSP
// test leave that out and measure machine time instead. Each test brackets its work with StartCard
// and StopCard, which share the SoundCardPresent flag.
constexpr uint16_t kDspWritePort = 0x22C;

// The start-up steps of a card with the given settings.
void StartCard(uint16_t port, uint16_t irq, uint16_t dma) {
    SoundConfig = {port, irq, dma, 2};
    SoundEffectsOn = 1;
    ProbeSoundCard();
    if (SoundCardPresent) InstallSoundIrq(nullptr);
}

// The handler is removed under the same flag that guarded its installation, so a test that clears
// SoundCardPresent must set it again before this call.
void StopCard() {
    if (SoundCardPresent) RemoveSoundIrq();
    FreeTransferBuffer();
}

TEST(SamplePorts, ANormalSpeedSampleIsProgrammedByteForByte) {
    const std::vector<uint8_t> sample = MakeSample(469, 22050);
    RunTestProgram([&] {
        RecordSoundCard(0x220);
        StartCard(0x220, 7, 1);
        EXPECT_EQ(SoundCardPresent, 1);
        PortOut(0x21, 0xFF);
        PortLog.clear();
        // After the halt and speaker-off, 40h sets the time constant: 1,000,000 / 22,050 is about
        // 45 us, and 256 - 45 = 211. D1h turns the speaker on and 14h starts 8-bit output with the
        // length less one, low byte first: 468 = 01D4h.
        PlaySample(sample.data());
        // The first sample after start-up halts the DSP and switches the speaker off first.
        EXPECT_EQ(WritesTo(kDspWritePort),
                  (std::vector<uint8_t>{0xD0, 0xD3, 0x40, 211, 0xD1, 0x14, 0xD4, 0x01}));
        uint32_t area = PhysicalAddress(TransferArea());
        // Bit 2 set masks the channel in the low two bits, so 05h closes channel 1 while it is
        // programmed and 01h opens it afterwards.
        EXPECT_EQ(WritesTo(0x0A), (std::vector<uint8_t>{0x05, 0x01}));
        // Any value written here resets the controller's low/high byte flip-flop, so only the
        // number of writes is checked. Without the reset the address and count bytes could land in
        // the wrong halves.
        EXPECT_EQ(WritesTo(0x0C).size(), 1u);
        EXPECT_EQ(WritesTo(0x02), (std::vector<uint8_t>{uint8_t(area), uint8_t(area >> 8)}));
        EXPECT_EQ(WritesTo(0x03), (std::vector<uint8_t>{0xD4, 0x01}));
        EXPECT_EQ(WritesTo(0x83), (std::vector<uint8_t>{uint8_t(area >> 16)}));
        // 59h is single transfer, auto-initialise, memory to device, on channel 1.
        EXPECT_EQ(WritesTo(0x0B), (std::vector<uint8_t>{0x59}));
        // Playback data starts 8 bytes into the sample; what precedes it must not reach the
        // transfer buffer.
        EXPECT_EQ(std::memcmp(TransferArea(), sample.data() + 8, 469), 0);
        // The address, count, page and mode are written with interrupts disabled.
        for (const PortWrite& w : PortLog) {
            if (w.port == 0x02 || w.port == 0x03 || w.port == 0x83 || w.port == 0x0B) {
                EXPECT_FALSE(w.interrupts_enabled) << w.port;
            }
        }
        EXPECT_EQ(PortIn(0x21), 0x7F);
        StopCard();
        EXPECT_EQ(PortIn(0x21), 0xFF);
        return 0;
    });
}

TEST(SamplePorts, AFastSampleUsesHighSpeedAndIsStoppedByMasking) {
    const std::vector<uint8_t> sample = MakeSample(1000, 44100);
    const std::vector<uint8_t> second_sample = MakeSample(300, 22050);
    RunTestProgram([&] {
        RecordSoundCard(0x220);
        StartCard(0x220, 7, 1);
        PlaySample(second_sample.data());
        PortLog.clear();
        // High speed sets the block length first, 48h with 999 = 03E7h, and then starts with 91h,
        // which takes no length of its own.
        PlaySample(sample.data());
        // A normal-speed sample is cut off by a halt; 44,100 gives time constant 233.
        EXPECT_EQ(WritesTo(kDspWritePort),
                  (std::vector<uint8_t>{0xD0, 0xD3, 0x40, 233, 0xD1, 0x48, 0xE7, 0x03, 0x91}));
        PortLog.clear();
        PlaySample(second_sample.data());
        // The high-speed one is cut off by masking its channel: no halt command.
        EXPECT_EQ(WritesTo(kDspWritePort),
                  (std::vector<uint8_t>{0xD3, 0x40, 211, 0xD1, 0x14, 0x2B, 0x01}));
        // The first 05h cuts off the high-speed transfer, the second belongs to programming the
        // new one, and 01h opens the channel again.
        EXPECT_EQ(WritesTo(0x0A), (std::vector<uint8_t>{0x05, 0x05, 0x01}));
        StopCard();
        return 0;
    });
}

TEST(SamplePorts, TheSecondControllerServesChannelsFiveToSeven) {
    const std::vector<uint8_t> sample = MakeSample(469, 22050);
    RunTestProgram([&] {
        RecordSoundCard(0x220);
        StartCard(0x220, 7, 6);
        PortLog.clear();
        PlaySample(sample.data());
        // Channels 5 to 7 move 16-bit words, so the address is halved. The 469 bytes take 235
        // words, giving a count of 234 = EAh.
        uint32_t words = PhysicalAddress(TransferArea()) / 2;
        EXPECT_EQ(WritesTo(0xD4), (std::vector<uint8_t>{0x06, 0x02}));
        EXPECT_EQ(WritesTo(0xD8).size(), 1u);
        EXPECT_EQ(WritesTo(0xC8), (std::vector<uint8_t>{uint8_t(words), uint8_t(words >> 8)}));
        EXPECT_EQ(WritesTo(0xCA), (std::vector<uint8_t>{0xEA, 0x00}));
        // The page register holds address bits 17 and up, as bit 16 already travels in the word
        // address. For physical 34560h the word address is 1A2B0h: A2B0h goes to the address port
        // and page 2 here.
        EXPECT_EQ(WritesTo(0x89), (std::vector<uint8_t>{uint8_t((words >> 15) & 0x0E)}));
        EXPECT_EQ(WritesTo(0xD6), (std::vector<uint8_t>{0x5A}));
        EXPECT_TRUE(WritesTo(0x0A).empty());
        StopCard();
        return 0;
    });
}

TEST(SamplePorts, SampleEndIsTheTerminalCountOfTheConfiguredChannel) {
    const std::vector<uint8_t> sample = MakeSample(100, 22050);
    RunTestProgram([&] {
        // Channel 4 is left out because it links the two controllers and carries no transfers.
        for (uint16_t channel : std::initializer_list<uint16_t>{0, 1, 2, 3, 5, 6, 7}) {
            RecordSoundCard(0x220);
            StartCard(0x220, 5, channel);
            PlaySample(sample.data());
            int controller = channel >= 4 ? 1 : 0;
            uint8_t own = uint8_t(1 << (channel % 4));
            // Every status bit except the channel's own terminal count is set, on both
            // controllers. For channel 6 that is FBh on the second and 0Fh on the first, and the
            // sample must still count as unfinished.
            DmaStatus[controller] = uint8_t(0xF0 | (0x0F & ~own));
            DmaStatus[1 - controller] = 0x0F;
            EXPECT_FALSE(IsSampleFinished()) << channel;
            DmaStatus[controller] = own;
            EXPECT_TRUE(IsSampleFinished()) << channel;
            StopCard();
        }
        return 0;
    });
}

TEST(SamplePorts, NothingReachesTheCardWithEffectsOffOrWithoutACard) {
    const std::vector<uint8_t> sample = MakeSample(469, 22050);
    RunTestProgram([&] {
        RecordSoundCard(0x220);
        StartCard(0x220, 7, 1);
        PortLog.clear();
        SoundEffectsOn = 0;
        PlaySampleAndWait(sample.data());
        SoundEffectsOn = 1;
        SoundCardPresent = 0;
        PlaySampleAndWait(sample.data());
        EXPECT_TRUE(PortLog.empty());
        // StopCard removes the interrupt handler only while this flag is set.
        SoundCardPresent = 1;
        StopCard();
        return 0;
    });
}

TEST(SamplePorts, ACardThatNeverEndsItsTransferIsSilencedInsteadOfWaitedFor) {
    const std::vector<uint8_t> sample = MakeSample(2205, 22050);
    uint16_t ticks_waited;
    RunTestProgram([&] {
        RecordSoundCard(0x220);
        StartCard(0x220, 7, 1);
        uint16_t start = TickCount();
        PlaySampleAndWait(sample.data());
        ticks_waited = TicksBetween(start, TickCount());
        PortLog.clear();
        // Once the first wait has given up, a further sample must write nothing to the ports, and
        // IsSampleFinished must answer true so that a caller polling it does not hang.
        PlaySampleAndWait(sample.data());
        EXPECT_TRUE(PortLog.empty());
        EXPECT_TRUE(IsSampleFinished());
        StopCard();
        return 0;
    });
    // 0.1 s of sample is about 2 ticks; the wait gives up a few ticks after that.
    EXPECT_GE(ticks_waited, 2);
    EXPECT_LE(ticks_waited, 6);
}

// Bit 7 set on the DSP's write port means it cannot take a byte yet, so a wait for it to clear
// never succeeds.
uint8_t BusyDsp(uint16_t) {
    return 0xFF;
}
void IgnoreWrite(uint16_t, uint8_t) {}

TEST(SamplePorts, ADspThatStaysBusyIsSilencedInsteadOfWaitedFor) {
    const std::vector<uint8_t> sample = MakeSample(469, 22050);
    MachineTime took;
    RunTestProgram([&] {
        StartCard(0x220, 7, 1);
        EXPECT_EQ(SoundCardPresent, 1);
        // The ports are replaced only after StartCard, because the probe has to find a working
        // card first.
        MapPorts(0x220, 0x22F, BusyDsp, IgnoreWrite);
        MachineTime start = Now();
        PlaySampleAndWait(sample.data());
        PlaySampleAndWait(sample.data());
        took = Now() - start;
        EXPECT_TRUE(IsSampleFinished());
        StopCard();
        return 0;
    });
    // One sample alone would play for about 21 ms (469 at 45 us), so two calls within 20 ms show
    // that neither waited for playback.
    EXPECT_LT(took, MillisecondsToMachineTime(20));
}

// The card's handler as installed, wrapped to count its calls.
InterruptHandler g_sound_handler;
int g_interrupts;

void CountingHandler() {
    ++g_interrupts;
    g_sound_handler();
}

struct CardCase {
    uint8_t irq;
    uint8_t dma;
    uint8_t vector;
};

TEST(SampleInterrupt, EachSampleEndsWithTheCardsInterruptOnEitherController) {
    const std::vector<uint8_t> sample = MakeSample(469, 22050);
    for (const CardCase& c : {CardCase{7, 1, 0x0F}, CardCase{5, 3, 0x0D}, CardCase{10, 5, 0x72},
                              CardCase{2, 0, 0x71}, CardCase{15, 7, 0x77}}) {
        CardCase card;
        std::vector<MachineTime> lengths;
        card = c;
        lengths.clear();
        g_interrupts = 0;
        ResetTestConfig();
        Config().sound_card = {true, 0x220, c.irq, c.dma};
        RunTestProgram([&] {
            InterruptHandler before = GetVector(card.vector);
            StartCard(0x220, card.irq, card.dma);
            EXPECT_EQ(SoundCardPresent, 1);
            g_sound_handler = GetVector(card.vector);
            EXPECT_NE(g_sound_handler, nullptr);
            SetVector(card.vector, CountingHandler);
            for (int i = 0; i < 3; ++i) {
                MachineTime start = Now();
                PlaySampleAndWait(sample.data());
                lengths.push_back(Now() - start);
                // The wait for the sample can return before the interrupt has been counted, so
                // this allows it up to 100 ms from the start. The limit turns a missing interrupt
                // into a failed count instead of an endless loop.
                while (g_interrupts <= i && Now() - start < MillisecondsToMachineTime(100)) {
                    WaitForInterrupt();
                }
            }
            // The card's own handler goes back in place of the counting one before StopCard, which
            // must then restore the vector found at the start.
            SetVector(card.vector, g_sound_handler);
            StopCard();
            EXPECT_EQ(GetVector(card.vector), before);
            return 0;
        });
        EXPECT_EQ(g_interrupts, 3) << "irq " << int(c.irq);
        // 469 bytes at 45 us each (time constant 211), plus the programming.
        for (MachineTime length : lengths) {
            EXPECT_NEAR(double(length), 469 * 45e-6 * kPitClock, 0.001 * kPitClock)
                << "irq " << int(c.irq) << " dma " << int(c.dma);
        }
    }
    ResetTestConfig();
}

TEST(SampleInterrupt, ASecondSampleCutsTheFirstOff) {
    const std::vector<uint8_t> sample = MakeSample(20000, 22050);
    const std::vector<uint8_t> second_sample = MakeSample(469, 22050);
    MachineTime took;
    ResetTestConfig();
    RunTestProgram([&] {
        StartCard(0x220, 7, 1);
        MachineTime start = Now();
        PlaySample(sample.data());
        while (Now() - start < MillisecondsToMachineTime(50)) WaitForInterrupt();
        // The first sample must still be playing after 50 ms of its 0.9 s, or the next call would
        // have nothing to cut off.
        EXPECT_FALSE(IsSampleFinished());
        MachineTime second = Now();
        PlaySampleAndWait(second_sample.data());
        took = Now() - second;
        StopCard();
        return 0;
    });
    // The wait is the second sample's alone, not what was left of the first (0.85 s).
    EXPECT_NEAR(double(took), 469 * 45e-6 * kPitClock, 0.001 * kPitClock);
}

}  // namespace

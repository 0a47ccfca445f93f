// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip gives the samples of the OPL3 emulator in Debian's libadplug (AdPlug's
// CNemuopl), bit for bit, fed the same register writes at the same output frames: the game's
// song, a seeded stream of notes, and more writes at once than the write queue holds.
// (bench_opl2 reports how far the other seeded streams agree.)
#include <gtest/gtest.h>

#include <vector>

#include "pc/host_api/host_io.h"
#include "tests/pc/opl2/write_streams.h"

namespace {

void ExpectSame(const std::vector<TimedWrite>& writes, uint64_t tail) {
    ASSERT_FALSE(writes.empty());
    const Mismatch m = PlayBoth(writes, tail);
    EXPECT_EQ(m.frame, -1) << "frame " << m.frame << (m.side ? " right" : " left") << ": libadplug "
                           << m.expected << ", ours " << m.actual;
}

TEST(Opl2, TheGameSongSoundsTheSameAsLibadplug) {
    const std::vector<TimedWrite> writes = SongWrites(85);
    EXPECT_GT(writes.size(), 5000u);
    ExpectSame(writes, kAudioRate);
}

TEST(Opl2, ASeededNoteStreamSoundsTheSameAsLibadplug) {
    ExpectSame(NoteStream(2, 1500), kAudioRate * 4);
}

// More writes at one moment than the chip's write queue holds (1024): the oldest ones take
// effect at once, the rest two samples apart.
TEST(Opl2, AFullWriteQueueSoundsTheSameAsLibadplug) {
    ExpectSame(FullQueueStream(5), kAudioRate * 2);
}

}  // namespace

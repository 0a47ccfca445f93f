// SPDX-License-Identifier: GPL-2.0-or-later
// The FM synthesis gives the samples of the full Nuked OPL3 in Debian's libadplug (AdPlug's
// CNemuopl), bit for bit, fed the same register writes at the same output frames: the game's
// song, and long seeded streams of writes that reach every register of the OPL2's bank.
#include "pc/nuked_opl/nuked_opl.h"

#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "tests/pc/opl2/write_streams.h"

namespace {

// Plays `writes` (in frame order) and `tail` frames after the last through both chips the
// way the mixer does: each frame up to a write rendered, in pieces of at most a device
// buffer, then the write.
Mismatch PlayCopyAndReference(const std::vector<TimedWrite>& writes, uint64_t tail) {
    CNemuopl reference(kAudioRate);
    nuked_opl::Chip chip(kAudioRate);
    reference.init();
    constexpr uint64_t kPiece = 256;
    std::vector<int16_t> expected(2 * kPiece);
    std::vector<int16_t> actual(2 * kPiece);
    uint64_t done = 0;
    auto render_to = [&](uint64_t frame, Mismatch* found) {
        while (done < frame && found->frame < 0) {
            const int frames = static_cast<int>(std::min(kPiece, frame - done));
            reference.update(expected.data(), frames);
            chip.Render(actual.data(), frames);
            for (int i = 0; i < 2 * frames; ++i) {
                if (expected[i] != actual[i]) {
                    *found = {static_cast<int64_t>(done) + i / 2, i % 2, expected[i], actual[i]};
                    break;
                }
            }
            done += static_cast<uint64_t>(frames);
        }
    };
    Mismatch found;
    for (const TimedWrite& w : writes) {
        render_to(w.frame, &found);
        if (w.reset) {
            reference.init();
            chip.Reset();
        } else {
            reference.write(w.reg, w.value);
            chip.Write(w.reg, w.value);
        }
    }
    render_to(done + tail, &found);
    return found;
}

void ExpectSame(const std::vector<TimedWrite>& writes, uint64_t tail) {
    ASSERT_FALSE(writes.empty());
    const Mismatch m = PlayCopyAndReference(writes, tail);
    EXPECT_EQ(m.frame, -1) << "frame " << m.frame << (m.side ? " right" : " left") << ": libadplug "
                           << m.expected << ", ours " << m.actual;
}

TEST(NukedOpl, TheGameSongSoundsTheSameAsLibadplug) {
    const std::vector<TimedWrite> writes = SongWrites(85);
    EXPECT_GT(writes.size(), 5000u);
    ExpectSame(writes, kAudioRate);
}

struct StreamCase {
    const char* name;
    std::vector<TimedWrite> (*make)(uint32_t seed, int events);
    uint32_t seed;
    int events;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class NukedOplStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(NukedOplStream, SoundsTheSameAsLibadplug) {
    const StreamCase& c = GetParam();
    ExpectSame(c.make(c.seed, c.events), kAudioRate * 4);
}

INSTANTIATE_TEST_SUITE_P(Seeded, NukedOplStream,
                         ::testing::Values(StreamCase{"Notes1", NoteStream, 1, 1500},
                                           StreamCase{"Notes2", NoteStream, 2, 1500},
                                           StreamCase{"Notes3", NoteStream, 3, 1500},
                                           StreamCase{"AnyRegister", AnyRegisterStream, 4, 60000}),
                         [](const auto& test) { return test.param.name; });

// More writes at one moment than the chip's write buffer holds (1024): the oldest ones take
// effect at once, the rest two samples apart.
TEST(NukedOpl, AFullWriteBufferSoundsTheSameAsLibadplug) {
    ExpectSame(FullQueueStream(5), kAudioRate * 2);
}

}  // namespace

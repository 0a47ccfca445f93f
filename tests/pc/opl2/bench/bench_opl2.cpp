// SPDX-License-Identifier: GPL-2.0-or-later
// Renders ten minutes of the game's song through the FM chip and through the emulator it is
// to replace, in the mixer's pieces, and prints the time each took and their ratio; then, for
// each seeded write stream, the first output frame where the chip and libadplug differ.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/nuked_opl/nuked_opl.h"
#include "pc/opl2/stream.h"
#include "tests/pc/opl2/write_streams.h"

namespace {

constexpr uint32_t kSongSeconds = 600;
constexpr uint64_t kPiece = 256;

// Seconds of processor time to play `writes` through `chip`; `checksum` keeps the samples.
template <typename Chip>
double Render(Chip& chip, const std::vector<TimedWrite>& writes, int64_t* checksum) {
    std::vector<int16_t> buffer(2 * kPiece);
    uint64_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    auto render_to = [&](uint64_t frame) {
        while (done < frame) {
            const int frames = static_cast<int>(std::min(kPiece, frame - done));
            chip.Render(buffer.data(), frames);
            for (int i = 0; i < 2 * frames; ++i) *checksum += buffer[static_cast<size_t>(i)];
            done += static_cast<uint64_t>(frames);
        }
    };
    for (const TimedWrite& w : writes) {
        render_to(w.frame);
        if (w.reset) {
            chip.Reset();
        } else {
            chip.Write(w.reg, w.value);
        }
    }
    render_to(uint64_t{kSongSeconds} * kAudioRate);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportAgreement(const char* name, const std::vector<TimedWrite>& writes, uint64_t tail) {
    const Mismatch m = PlayBoth(writes, tail);
    const uint64_t frames = writes.back().frame + tail;
    if (m.frame < 0) {
        std::printf("%-12s agrees with libadplug for all %llu frames\n", name,
                    static_cast<unsigned long long>(frames));
    } else {
        std::printf("%-12s agrees for %lld of %llu frames; then %s libadplug %d, ours %d\n", name,
                    static_cast<long long>(m.frame), static_cast<unsigned long long>(frames),
                    m.side ? "right" : "left", m.expected, m.actual);
    }
}

}  // namespace

int main() {
    const std::vector<TimedWrite> song = SongWrites(kSongSeconds - 10);
    int64_t old_sum = 0;
    int64_t new_sum = 0;
    nuked_opl::Chip old_chip(kAudioRate);
    opl2::Stream new_chip(kAudioRate);
    const double old_seconds = Render(old_chip, song, &old_sum);
    const double new_seconds = Render(new_chip, song, &new_sum);
    std::printf("%u s of the song: previous emulator %.3f s, opl2 %.3f s, ratio %.3f%s\n",
                kSongSeconds, old_seconds, new_seconds, new_seconds / old_seconds,
                old_sum == new_sum ? " (same samples)" : " (samples differ)");
    ReportAgreement("Song", song, 0);
    ReportAgreement("Notes1", NoteStream(1, 1500), kAudioRate * 4);
    ReportAgreement("Notes2", NoteStream(2, 1500), kAudioRate * 4);
    ReportAgreement("Notes3", NoteStream(3, 1500), kAudioRate * 4);
    ReportAgreement("AnyRegister", AnyRegisterStream(4, 60000), kAudioRate * 4);
    return 0;
}

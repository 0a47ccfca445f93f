// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/assets/audio_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Measures levels, silences and pitch in buffers of signed 16-bit samples. The level functions
// work in raw sample units and divide by full scale at the end, giving fractions of 1.0 that suit
// ToDb. The note-based ones pick one channel's notes, turn their times in seconds into sample
// indices, and then sum energy or compare Goertzel magnitudes at multiples of the note's
// frequency.
constexpr double kFullScale = 32768.0;
constexpr double kPi = 3.14159265358979323846;

// Magnitude of one frequency in a Hann-windowed stretch of samples.
double Goertzel(const std::vector<int16_t>& s, size_t start, size_t n, double freq, int rate) {
    const double w = 2.0 * kPi * freq / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The divisor n - 1 brings the window to zero at both ends, so n has to be at least 2.
        const double window =
            0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
        const double s0 = s[start + i] * window + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the power slightly below zero, hence the clamp before the root. With the
    // window and the division by n, a steady sine of amplitude A at freq reads about A / 4;
    // CheckPitch uses only ratios, so that scale cancels out.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / static_cast<double>(n);
}

// Equal temperament from note 69 at 440 Hz: note 57 is twelve steps lower and gives 220 Hz.
double NoteHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace

double ToDb(double amplitude) {
    // The floor keeps the logarithm finite: silence reads -180 dB.
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

double Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widening to int first lets -32768 become 32768, a peak of exactly 1.0.
    for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak / kFullScale;
}

int ClippedSamples(const std::vector<int16_t>& samples) {
    return static_cast<int>(std::count_if(samples.begin(), samples.end(),
                                          [](int16_t v) { return v >= 32767 || v <= -32768; }));
}

double Rms(const std::vector<int16_t>& samples) {
    double energy = 0.0;
    for (int16_t v : samples) energy += static_cast<double>(v) * v;
    return samples.empty() ? 0.0
                           : std::sqrt(energy / static_cast<double>(samples.size())) / kFullScale;
}

double LongestSilence(const std::vector<int16_t>& samples, int rate, double threshold_db) {
    const size_t window = static_cast<size_t>(rate / 100);
    const double threshold = std::pow(10.0, threshold_db / 20.0) * kFullScale;
    size_t run = 0;
    size_t longest = 0;
    // Windows do not overlap and a shorter remainder at the end is not measured, so the result is
    // a whole number of windows. At 44100 Hz a window is 441 samples.
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        double energy = 0.0;
        for (size_t i = start; i < start + window; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        run = std::sqrt(energy / static_cast<double>(window)) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest * window) / rate;
}

double ActiveRms(const std::vector<int16_t>& samples, int rate, const std::vector<NoteSpan>& notes,
                 int channel) {
    double energy = 0.0;
    size_t count = 0;
    for (const NoteSpan& n : notes) {
        if (n.channel != channel) continue;
        const size_t a = static_cast<size_t>(n.start * rate);
        const size_t b = std::min(samples.size(), static_cast<size_t>(n.end * rate));
        for (size_t i = a; i < b; ++i) energy += static_cast<double>(samples[i]) * samples[i];
        // A note that starts past the end of the buffer has b below a; the test keeps the unsigned
        // subtraction from wrapping. Notes that overlap count their shared samples twice, in
        // energy and count alike.
        count += b > a ? b - a : 0;
    }
    return count ? std::sqrt(energy / static_cast<double>(count)) / kFullScale : 0.0;
}

PitchReport CheckPitch(const std::vector<int16_t>& samples, int rate,
                       const std::vector<NoteSpan>& notes, int channel) {
    constexpr size_t kWindow = 2048;
    PitchReport report;
    int present = 0;
    int below = 0;
    for (const NoteSpan& n : notes) {
        if (n.channel != channel || n.end - n.start < 0.1) continue;
        // Skips the first 20 ms of the note. At 44100 Hz the window then lasts about 46 ms, so it
        // ends within even the shortest accepted note.
        const size_t start = static_cast<size_t>((n.start + 0.02) * rate);
        if (start + kWindow > samples.size()) continue;
        const double f = NoteHz(n.note);
        double strongest = 0.0;
        // Takes the strongest of up to eight harmonics, all below half the sample rate, as the
        // note's own yardstick.
        for (int k = 1; k <= 8 && k * f < rate / 2.0; ++k) {
            strongest = std::max(strongest, Goertzel(samples, start, kWindow, k * f, rate));
        }
        // A silent note is left out of the total, so it lowers neither share.
        if (strongest <= 0.0) continue;
        ++report.notes;
        // A tenth of the strongest partial is 20 dB below it. The two tests are independent, so
        // one note can count in both shares.
        if (Goertzel(samples, start, kWindow, f, rate) >= 0.1 * strongest) ++present;
        if (Goertzel(samples, start, kWindow, f / 2, rate) >= 0.1 * strongest) ++below;
    }
    if (report.notes) {
        report.fundamental_present = static_cast<double>(present) / report.notes;
        report.below_fundamental = static_cast<double>(below) / report.notes;
    }
    return report;
}

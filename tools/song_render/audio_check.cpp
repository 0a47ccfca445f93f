/*
 * Measures rendered songs: level, clipping, silence, pitch and tone balance of 16-bit samples.
 * NoteSpans turns a song's events into timed notes, and ActiveRms and CheckPitch use those times
 * to find the stretches of samples to measure. Levels are fractions of full scale, which ToDb can
 * turn into decibels. The samples are treated as a single channel starting at the song's time
 * zero, and the rate must be the one they were rendered at.
 */
#include "tools/song_render/audio_check.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/song_render/song_renderer.h"

namespace {

constexpr double kFullScale = 32768.0;
constexpr double kPi = 3.14159265358979323846;

// Magnitude of one frequency in a Hann-windowed stretch of samples.
double Goertzel(const std::vector<int16_t>& s, size_t start, size_t n, double freq, int rate) {
    // The phase step per sample in radians, so freq need not fall on a whole number of cycles in
    // the window.
    const double w = 2.0 * kPi * freq / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1));
        const double s0 = s[start + i] * window + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the power slightly below zero, hence the clamp before the root. The result
    // is in sample units divided by n, good for comparing frequencies over the same stretch.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / n;
}

double NoteHz(int note) {
    // Equal temperament from A at note 69: note 57 is twelve semitones lower and gives 220 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace

std::vector<NoteSpan> NoteSpans(const MidiSongData& song) {
    std::vector<NoteSpan> spans;
    // Index into spans of the note sounding on each channel, or -1. An index stays valid when the
    // vector grows, where a pointer would not.
    std::array<int, 16> open;
    open.fill(-1);
    double now = 0.0;
    uint32_t last = 0;
    double tick = TickSeconds(500000, 480);
    for (const MidiEvent& e : song.events) {
        // Time is added up event by event, so a tempo change affects only the ticks after it.
        // Events must be in tick order.
        now += (e.tick - last) * tick;
        last = e.tick;
        if (e.status == 0xFF && e.meta_type == 0x51 && e.data.size() >= 3) {
            // The tempo is three bytes, high byte first, in microseconds per quarter note: 07 A1
            // 20 is 500000.
            tick = TickSeconds((e.data[0] << 16) | (e.data[1] << 8) | e.data[2], song.division);
        }
        if (e.status < 0x80 || e.status >= 0xF0) continue;
        const int kind = e.status & 0xF0;
        const int channel = e.status & 0x0F;
        const bool on = kind == 0x90 && e.data[1] > 0;
        const bool off = kind == 0x80 || (kind == 0x90 && e.data[1] == 0);
        // Each channel holds one note at a time: a new note ends the one before, and a note-off
        // ends it whatever its pitch. A note that is never ended keeps a length of zero.
        if ((on || off) && open[channel] >= 0) {
            spans[open[channel]].end = now;
            open[channel] = -1;
        }
        if (on) {
            open[channel] = static_cast<int>(spans.size());
            spans.push_back({channel, e.data[0], now, now});
        }
    }
    return spans;
}

double ToDb(double amplitude) {
    // The floor keeps silence finite, at -180 dB.
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

double Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widening to int lets -32768 become 32768, a peak of exactly 1.0.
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
    return samples.empty() ? 0.0 : std::sqrt(energy / samples.size()) / kFullScale;
}

double LongestSilence(const std::vector<int16_t>& samples, int rate, double threshold_db) {
    // Windows of 10 ms; a shorter remainder at the end is not measured. At 44100 Hz a window is
    // 441 samples, and 50 quiet ones in a row give 0.5 s.
    const size_t window = static_cast<size_t>(rate / 100);
    const double threshold = std::pow(10.0, threshold_db / 20.0) * kFullScale;
    size_t run = 0;
    size_t longest = 0;
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        double energy = 0.0;
        for (size_t i = start; i < start + window; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        run = std::sqrt(energy / window) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest * window) / rate;
}

double ActiveRms(const std::vector<int16_t>& samples, int rate, const std::vector<NoteSpan>& notes,
                 int channel) {
    double energy = 0.0;
    size_t count = 0;
    for (const NoteSpan& n : notes) {
        // The channel only picks the times; everything heard in the samples during them counts.
        if (n.channel != channel) continue;
        const size_t a = static_cast<size_t>(n.start * rate);
        const size_t b = std::min(samples.size(), static_cast<size_t>(n.end * rate));
        for (size_t i = a; i < b; ++i) energy += static_cast<double>(samples[i]) * samples[i];
        // A note starting past the end of the samples has b below a, and the unsigned difference
        // would wrap.
        count += b > a ? b - a : 0;
    }
    return count ? std::sqrt(energy / count) / kFullScale : 0.0;
}

PitchReport CheckPitch(const std::vector<int16_t>& samples, int rate,
                       const std::vector<NoteSpan>& notes, int channel) {
    constexpr size_t kWindow = 2048;
    PitchReport report;
    int present = 0;
    int below = 0;
    for (const NoteSpan& n : notes) {
        if (n.channel != channel || n.end - n.start < 0.1) continue;
        // Starts 20 ms in, past the attack. At 44100 Hz the window lasts about 46 ms, so it ends
        // within the shortest note accepted.
        const size_t start = static_cast<size_t>((n.start + 0.02) * rate);
        if (start + kWindow > samples.size()) continue;
        const double f = NoteHz(n.note);
        double strongest = 0.0;
        // The strongest of up to eight harmonics below half the rate is the yardstick: the
        // fundamental, and the tone an octave below, count when they reach a tenth of it.
        for (int k = 1; k <= 8 && k * f < rate / 2.0; ++k) {
            strongest = std::max(strongest, Goertzel(samples, start, kWindow, k * f, rate));
        }
        // A silent note has no yardstick and is left out of the fractions.
        if (strongest <= 0.0) continue;
        ++report.notes;
        if (Goertzel(samples, start, kWindow, f, rate) >= 0.1 * strongest) ++present;
        if (Goertzel(samples, start, kWindow, f / 2, rate) >= 0.1 * strongest) ++below;
    }
    if (report.notes) {
        report.fundamental_present = static_cast<double>(present) / report.notes;
        report.below_fundamental = static_cast<double>(below) / report.notes;
    }
    return report;
}

BandReport Bands(const std::vector<int16_t>& samples, int rate) {
    // Two one-pole filters split the signal at 250 Hz and 2 kHz.
    const double a_low = std::exp(-2.0 * kPi * 250.0 / rate);
    const double a_mid = std::exp(-2.0 * kPi * 2000.0 / rate);
    double low_state = 0.0;
    double mid_state = 0.0;
    double low = 0.0;
    double mid = 0.0;
    double high = 0.0;
    for (int16_t v : samples) {
        const double x = v;
        low_state = (1.0 - a_low) * x + a_low * low_state;
        mid_state = (1.0 - a_mid) * x + a_mid * mid_state;
        const double band_low = low_state;
        // The three bands add up to x again. Their energies are then divided by their own sum, so
        // the shares total 1, or are all 0 for silence.
        const double band_mid = mid_state - low_state;
        const double band_high = x - mid_state;
        low += band_low * band_low;
        mid += band_mid * band_mid;
        high += band_high * band_high;
    }
    const double total = std::max(low + mid + high, 1e-9);
    return {low / total, mid / total, high / total};
}

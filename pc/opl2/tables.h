// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's lookup tables (docs/opl2.md, "Tables"). The two ROMs of the output path, the
// quarter log-sine and the exponent, are computed from their formulas while compiling; the
// small tables the chip's documentation lists value by value are written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace opl2 {

namespace math {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// sin(x) for 0 <= x <= pi/2 by its power series, to the precision of a double.
constexpr double Sine(double x) {
    double term = x;
    double sum = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

// The natural logarithm of y > 0: y is scaled into [1, 2), then ln(m) = 2 atanh((m-1)/(m+1)).
constexpr double Log(double y) {
    int exponent = 0;
    while (y < 1.0) {
        y *= 2.0;
        --exponent;
    }
    while (y >= 2.0) {
        y /= 2.0;
        ++exponent;
    }
    const double z = (y - 1.0) / (y + 1.0);
    double power = z;
    double sum = 0.0;
    for (int n = 0; n < 60; ++n) {
        sum += power / (2.0 * n + 1.0);
        power *= z * z;
    }
    return 2.0 * sum + exponent * kLn2;
}

// e^x by its power series (used for |x| < 1).
constexpr double Exp(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n < 40; ++n) {
        term *= x / n;
        sum += term;
    }
    return sum;
}

// Rounds x >= 0 to the nearest integer, halves upwards (std::lround is not constexpr).
constexpr int Round(double x) {
    const int whole = static_cast<int>(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace math

// The log-sine ROM: the attenuation of the first quarter of a sine wave, in steps of 1/256
// of a factor of two: round(-log2(sin((i + 1/2) * pi / 512)) * 256).
constexpr std::array<uint16_t, 256> MakeLogSine() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double sine = math::Sine((i + 0.5) * math::kPi / 512.0);
        table[static_cast<std::size_t>(i)] =
            static_cast<uint16_t>(math::Round(-math::Log(sine) / math::kLn2 * 256.0));
    }
    return table;
}

// The exponent ROM holds round((2^(i/256) - 1) * 1024); the chip adds the implied 1024 and
// reads it backwards, so that an attenuation's fraction f gives 1024 * 2^((255 - f) / 256).
// Stored here complete and doubled: the amplitude of attenuation f within its octave.
constexpr std::array<uint16_t, 256> MakeExponent() {
    std::array<uint16_t, 256> table{};
    for (int f = 0; f < 256; ++f) {
        const int rom = math::Round((math::Exp((255 - f) / 256.0 * math::kLn2) - 1.0) * 1024.0);
        table[static_cast<std::size_t>(f)] = static_cast<uint16_t>((rom + 1024) * 2);
    }
    return table;
}

inline constexpr std::array<uint16_t, 256> kLogSine = MakeLogSine();
inline constexpr std::array<uint16_t, 256> kExponent = MakeExponent();

// The frequency multiplier of each MULT value, doubled (MULT 0 is one half).
inline constexpr std::array<uint8_t, 16> kDoubleMultiple = {1,  2,  4,  6,  8,  10, 12, 14,
                                                            16, 18, 20, 20, 24, 24, 30, 30};

// The key-scale level attenuation at block 8 of each of the top four F-number bits, in steps
// of 0.75 dB (the application manual's table; each block lower takes 6 dB off, to no less
// than nothing).
inline constexpr std::array<uint8_t, 16> kKeyScaleLevel = {0,  32, 40, 45, 48, 51, 53, 55,
                                                           56, 58, 59, 60, 61, 62, 63, 64};

// How far the key-scale level is shifted down for each KSL value: none, 3, 1.5 and 6 dB per
// octave.
inline constexpr std::array<uint8_t, 4> kKeyScaleShift = {8, 1, 2, 0};

// Whether the fast envelope rates (12 to 15) take an extra step, by the rate's low two bits
// and the low two bits of the envelope clock.
inline constexpr std::array<std::array<uint8_t, 4>, 4> kRateExtraStep = {{
    {0, 0, 0, 0},
    {1, 0, 0, 0},
    {1, 0, 1, 0},
    {1, 1, 1, 0},
}};

}  // namespace opl2

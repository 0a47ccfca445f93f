// SPDX-License-Identifier: GPL-2.0-or-later
// A channel of the FM chip: the pitch its two operators share, the feedback of its first
// operator and the connection of the two (docs/opl2.md, "Channel").
#pragma once

#include <cstdint>

#include "pc/opl2/operator.h"

namespace opl2 {

struct Channel {
    Pitch pitch{0, 0, 0};
    uint8_t feedback = 0;   // 0: none; 1..7: the first operator hears itself at pi/16 << (n - 1)
    bool additive = false;  // CNT: both operators heard (else the first modulates the second)
};

// Register writes; `noteSelect` is NTS (register 0x08 bit 6) as it is at the write.
void WriteFrequencyLow(Channel& ch, Operator* ops[2], uint8_t value, bool note_select);   // 0xA0
void WriteFrequencyHigh(Channel& ch, Operator* ops[2], uint8_t value, bool note_select);  // 0xB0
void WriteConnection(Channel& ch, uint8_t value);                                         // 0xC0

// The first operator's feedback input, from its last two outputs; called before its step.
inline int16_t Feedback(const Channel& ch, Operator& first) {
    int16_t modulation = 0;
    if (ch.feedback != 0) {
        modulation = static_cast<int16_t>((first.previous + first.out) >> (9 - ch.feedback));
    }
    first.previous = first.out;
    return modulation;
}

}  // namespace opl2

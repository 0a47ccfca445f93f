// SPDX-License-Identifier: GPL-2.0-or-later
// The I/O port bus. Each access takes 1 us of machine time and is a yield point.
#pragma once

#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

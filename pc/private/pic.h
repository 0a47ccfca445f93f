// SPDX-License-Identifier: GPL-2.0-or-later
// The two 8259 interrupt controllers as the CPU sees them.
#pragma once

#include <cstdint>

// Acknowledges the highest-priority request that may be served now (not masked, not blocked
// by an interrupt in service of the same or a higher level): marks it in service and gives
// its vector. False when there is none.
bool PicAcknowledge(uint8_t* vector);
// Whether an unmasked request is waiting (served or blocked).
bool PicHasRequest();
// Tells the CPU that a request, a mask or a level in service changed. Until then an
// acknowledge that found nothing finds nothing again, and the CPU does not ask.
void PicChanged();

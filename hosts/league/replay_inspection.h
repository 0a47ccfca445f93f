// SPDX-License-Identifier: GPL-2.0-or-later
// What a submitted file's bytes show before anything is played: whether they are a replay at
// all, one whose bytes are as recorded, of this program's version, and of a game no longer
// than the league takes. The server refuses what fails at once; the verifier plays the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/league/league_verdict.h"
#include "hosts/replay/replay.h"

// Refusal::kNone (with the program and the time it was played) when the bytes are worth
// playing; `replay` then holds them decoded. `version` is the program's own ("kwadox2 1.0.0").
Verdict InspectReplay(const uint8_t* bytes, size_t size, const std::string& version,
                      MachineTime max_span, Replay* replay);

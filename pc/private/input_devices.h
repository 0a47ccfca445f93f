// SPDX-License-Identifier: GPL-2.0-or-later
// The devices that take host input: each is handed every applied event and acts on its own.
// For the machine's input module only.
#pragma once

#include "pc/host_api/replay_input.h"

// Keys, the release of every held key and the window's quit.
void KeyboardTakeInput(const InputEvent& event, MachineTime now);
// Pointer motion and buttons.
void MouseTakeInput(const InputEvent& event);

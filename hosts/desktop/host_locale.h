// SPDX-License-Identifier: GPL-2.0-or-later
// The host's locale for the program's environment, so that what the program prints on
// standard output is in the terminal's encoding.
#pragma once

#include "pc/host_api/machine_config.h"

// Adds LC_ALL, LC_CTYPE and LANG from the host's environment to `config`, each only when the
// host has it and `config` does not set it already.
void ForwardHostLocale(MachineConfig* config);

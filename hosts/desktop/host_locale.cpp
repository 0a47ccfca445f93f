// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/desktop/host_locale.h"

#include <cstdlib>
#include <string>

// Fills locale gaps in config->environment through getenv: the scan of the entries makes a
// configured value win, and a host variable that is set but empty is still copied.
void ForwardHostLocale(MachineConfig* config) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        bool set = false;
        for (const auto& variable : config->environment) set |= variable.first == name;
        const char* value = std::getenv(name);
        if (!set && value != nullptr) config->environment.emplace_back(name, value);
    }
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The hosts hand their locale to the program, unless the machine's settings name one.
#include "hosts/desktop/host_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

TEST(HostLocale, TheHostsVariablesAreAddedUnlessAlreadySet) {
    setenv("LC_ALL", "", 1);
    unsetenv("LC_CTYPE");
    setenv("LANG", "cs_CZ.UTF-8", 1);
    MachineConfig config;
    config.environment = {{"BLASTER", "A220 I7 D1 T4"}, {"LC_ALL", "C"}};
    ForwardHostLocale(&config);
    using Variables = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(config.environment,
              (Variables{{"BLASTER", "A220 I7 D1 T4"}, {"LC_ALL", "C"}, {"LANG", "cs_CZ.UTF-8"}}));
}

// SPDX-License-Identifier: GPL-2.0-or-later
// A window game built without the league's libraries: no league to send to.
#include "programs/game_league.h"

bool CheckLeagueChoice(const std::string&, std::string* error) {
    *error = "this kwadox2 was built without the league's client (cpp-httplib)";
    return false;
}

void StartLeague(const std::string&, const std::string&) {}

void StopLeague() {}

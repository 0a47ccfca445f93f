// SPDX-License-Identifier: GPL-2.0-or-later
// The window game as a league's client: each game's replay sent to the league the player
// chose, the answers on standard error and in the window's title, the games not sent yet
// waiting in the DOS folder. A build without the league's libraries has none of it
// (game_league_absent.cpp): --league is then refused.
#pragma once

#include <string>

// Whether `url` names a league this build can send to; false with the reason.
bool CheckLeagueChoice(const std::string& url, std::string* error);
// Before the game runs: sends what waits from earlier runs, then each game as it ends.
void StartLeague(const std::string& url, const std::string& dos_folder);
// After the game ran: the send in progress ends; what is not sent stays queued.
void StopLeague();

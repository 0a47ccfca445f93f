// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/game_league.h"

#include <cstdio>
#include <memory>

#include "hosts/league/league_sender.h"
#include "hosts/replay/replay.h"
#include "hosts/sdl/sdl_program.h"
#include "programs/replay_keeping.h"

namespace {

// Where the games not yet sent to the league wait, in the DOS folder.
constexpr char kLeagueQueueFolder[] = "league-queue";

// Set by StartLeague and left in place by StopLeague; null means that no league was started in
// this run.
std::unique_ptr<LeagueSender> g_league;

// Dereferences g_league without a check, so it must not be registered before StartLeague has
// filled it.
void SendToLeague(const Replay& replay) {
    g_league->Send(EncodeReplay(replay));
}

void TellLeagueAnswer(const std::string& answer) {
    std::fprintf(stderr, "kwadox2: %s\n", answer.c_str());
    PostTitleNote(answer);
}

}  // namespace

bool CheckLeagueChoice(const std::string& url, std::string* error) {
    return CheckLeagueAddress(url, error);
}

void StartLeague(const std::string& url, const std::string& dos_folder) {
    g_league = std::make_unique<LeagueSender>(url, InDosFolder(dos_folder, kLeagueQueueFolder),
                                              TellLeagueAnswer);
    // Comes after the assignment above because SendToLeague needs the sender from its first call.
    AlsoSendGames(SendToLeague);
    g_league->Start();
}

void StopLeague() {
    // Stops the sender without destroying it, so g_league stays valid for SendToLeague. Does
    // nothing when StartLeague was not called.
    if (g_league) g_league->Stop();
}

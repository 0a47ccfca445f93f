// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2 in a browser page; every game is kept as a replay in the page's stored folder.
#include "frontend/main_program.h"
#include "hosts/web/web_host.h"
#include "programs/replay_keeping.h"

namespace {

void RecordPageGames(const MachineConfig& config) {
    RecordGames(config, "kwadox2 " KX_VERSION, "web page");
}

}  // namespace

int main() {
    return RunWebProgram(KwadoxMain, RecordPageGames);
}

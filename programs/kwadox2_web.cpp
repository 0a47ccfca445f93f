// kwadox2 in a browser page; every game is kept as a replay in the page's stored folder.
#include "frontend/main_program.h"
#include "programs/game_recording.h"
#include "hosts/web/web_host.h"

namespace {

void RecordPageGames(const MachineConfig& config) {
    RecordGames(config, "kwadox2 " KX_VERSION, "web page");
}

}  // namespace

int main() {
    return RunWebProgram(KwadoxMain, RecordPageGames);
}

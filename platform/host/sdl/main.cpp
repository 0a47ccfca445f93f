// kwadox2: the game in a window.
#include "frontend/main_program.h"
#include "platform/host/sdl/sdl_program.h"

int main() {
    return RunSdlProgram(KwadoxMain);
}

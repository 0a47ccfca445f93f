// kwadox2: the game in a window.
#include "frontend/main_program.h"
#include "platform/host/host_locale.h"
#include "platform/host/sdl/sdl_program.h"
#include "platform/pc/host_api/machine_config.h"

int main() {
    ForwardHostLocale(&Config());
    return RunSdlProgram(KwadoxMain);
}

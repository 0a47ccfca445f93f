// kwadox2 in a browser page.
#include "frontend/main_program.h"
#include "platform/host/web/web_host.h"

int main() {
    return RunWebProgram(KwadoxMain);
}

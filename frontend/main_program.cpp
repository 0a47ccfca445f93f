// A stand-in main function until the real start-up and menu are written: checks for the
// VGA, shows a test pattern of the default palette in mode 13h and waits for Esc.
#include "frontend/main_program.h"

#include <cstring>

#include "platform/dos_bios.h"
#include "platform/pc/bios.h"
#include "platform/pc/dos.h"
#include "platform/pc/memory.h"
#include "platform/pc/ports.h"

namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;
constexpr uint8_t kEscCharacter = 0x1B;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

void DrawPattern() {
    uint8_t* screen = PhysicalPointer(kFrameBufferAddress);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t colour = static_cast<uint8_t>((y / 12) * 16 + x / 20);
            if (x % 20 == 0 || y % 12 == 0) {
                colour = 15;
            }
            screen[y * kWidth + x] = colour;
        }
    }
    // Colour 255: a warm orange instead of the default black.
    PortOut(0x3C8, 255);
    PortOut(0x3C9, 63);
    PortOut(0x3C9, 32);
    PortOut(0x3C9, 0);
}

}  // namespace

int KwadoxMain() {
    DisplayCombination display = VideoGetDisplayCombination();
    if (display.al != 0x1A || display.active_code < 7) {
        const char* message = "You need at least normal VGA card to run this game ...\n\r";
        DosWriteStdout(message, std::strlen(message));
        return 1;
    }
    VideoSetMode(kGraphicsMode);
    DrawPattern();
    while ((BiosReadKey() & 0xFF) != kEscCharacter) {
    }
    VideoSetMode(kTextMode);
    return 0;
}

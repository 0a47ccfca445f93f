// SPDX-License-Identifier: GPL-2.0-or-later
// sdl_picture: a program for the SDL picture test. It shows a mode 13h picture in which every
// pixel differs from its neighbours, with the pointer hidden, writes that picture as the
// display renders it (320 x 200, a binary PPM) to the file its argument names, prints "ready"
// and runs until Esc. A second argument names the folder for the screenshot key's pictures.
#include <cstdint>
#include <cstdio>

#include "hosts/sdl/sdl_program.h"
#include "hosts/shared/display_render.h"
#include "pc/bios.h"
#include "pc/host_api/host_io.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kEscCharacter = 0x1B;

const char* g_path = nullptr;

void LoadPalette() {
    PortOut(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        PortOut(0x3C9, static_cast<uint8_t>(i % 64));
        PortOut(0x3C9, static_cast<uint8_t>((i / 4) % 64));
        PortOut(0x3C9, static_cast<uint8_t>(63 - i % 64));
    }
}

void DrawPattern() {
    uint8_t* screen = PhysicalPointer(kFrameBufferAddress);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) screen[y * 320 + x] = static_cast<uint8_t>(x * 37 + y * 91);
    }
}

bool WritePicture() {
    DisplaySnapshot snapshot;
    TakeDisplaySnapshot(&snapshot);
    RgbImage image;
    RenderDisplay(snapshot, false, &image);
    std::FILE* file = std::fopen(g_path, "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    const bool written =
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    return std::fclose(file) == 0 && written;
}

int PictureProgram() {
    VideoSetMode(kGraphicsMode);
    LoadPalette();
    DrawPattern();
    if (!WritePicture()) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        WaitForInterrupt();
        while (BiosKeyAvailable()) {
            if ((BiosReadKey() & 0xFF) == kEscCharacter) return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: sdl_picture PPM [SCREENSHOT-FOLDER]\n");
        return 2;
    }
    g_path = argv[1];
    WindowComforts comforts;
    if (argc == 3) comforts.screenshot_folder = argv[2];
    return RunSdlProgram(PictureProgram, {}, nullptr, nullptr, comforts);
}

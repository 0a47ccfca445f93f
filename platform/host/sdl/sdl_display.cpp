#include "platform/host/sdl/sdl_display.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/host/display_render.h"
#include "platform/host/picture_layout.h"
#include "platform/pc/host_api/host_io.h"

namespace {

constexpr char kWindowTitle[] = "KWADOX2";
constexpr PixelSize kScreen = {kGraphicsScreenWidth, kGraphicsScreenHeight};
constexpr Uint64 kFramesPerSecond = 70;
// The largest crisp image when the renderer does not say how large a texture may be.
constexpr int kDefaultTextureLimit = 4096;

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
int g_texture_limit = kDefaultTextureLimit;
WindowSettings g_window_settings;  // the last known size as a window
bool g_has_targets = false;

// The picture as the machine shows it, and its crisp enlargement.
SDL_Texture* g_picture = nullptr;
PixelSize g_picture_size = {0, 0};
SDL_Texture* g_crisp = nullptr;
PixelSize g_crisp_size = {0, 0};

// What the window shows and what the machine shows now: the machine announces every frame
// it publishes, and only a frame that differs from the shown one is drawn.
DisplaySnapshot g_shown;
DisplaySnapshot g_latest;
bool g_shown_valid = false;
bool g_shown_cursor = true;
RgbImage g_image;

void ReleaseTexture(SDL_Texture** texture, PixelSize* size) {
    if (*texture != nullptr) SDL_DestroyTexture(*texture);
    *texture = nullptr;
    *size = {0, 0};
}

// A texture of `size` in `*texture`, made anew when its size differs.
bool EnsureTexture(SDL_Texture** texture, PixelSize* current, PixelSize size, int access,
                   SDL_ScaleMode scale_mode) {
    if (*texture != nullptr && current->w == size.w && current->h == size.h) return true;
    ReleaseTexture(texture, current);
    *texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, access, size.w, size.h);
    if (*texture == nullptr) return false;
    SDL_SetTextureScaleMode(*texture, scale_mode);
    *current = size;
    return true;
}

bool SameBytes(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

bool SamePicture(const DisplaySnapshot& a, const DisplaySnapshot& b) {
    if (a.mode != b.mode || !SameBytes(a.palette, b.palette, sizeof a.palette)) return false;
    if (a.mode == DisplayMode::kGraphics) {
        if (!SameBytes(a.pixels, b.pixels, sizeof a.pixels)) return false;
    } else if (!SameBytes(a.text, b.text, sizeof a.text) || a.cursor_column != b.cursor_column ||
               a.cursor_row != b.cursor_row) {
        return false;
    }
    if (a.pointer_visible != b.pointer_visible) return false;
    if (!a.pointer_visible) return true;
    return a.pointer_x == b.pointer_x && a.pointer_y == b.pointer_y &&
           a.pointer_hot_x == b.pointer_hot_x && a.pointer_hot_y == b.pointer_hot_y &&
           SameBytes(a.pointer_masks, b.pointer_masks, sizeof a.pointer_masks);
}

// The text cursor's blink, as the VGA makes it: 8 frames on, 8 frames off.
bool CursorBlinkOn() {
    return (SDL_GetTicks64() * kFramesPerSecond / 1000 / 8) % 2 == 0;
}

bool UploadPicture() {
    RenderDisplay(g_shown, g_shown_cursor, &g_image);
    if (!EnsureTexture(&g_picture, &g_picture_size, {g_image.width, g_image.height},
                       SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest)) {
        return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_picture, nullptr, &pixels, &pitch) != 0) return false;
    // 32-bit pixels in the renderer's own layout, so no pass converts them again.
    const uint8_t* source = g_image.rgb.data();
    for (int y = 0; y < g_image.height; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < g_image.width; ++x, source += 3) {
            row[x] = Uint32{source[0]} << 16 | Uint32{source[1]} << 8 | source[2];
        }
    }
    SDL_UnlockTexture(g_picture);
    return true;
}

// The picture enlarged for `destination`: crisply when the renderer can draw into
// textures, else the picture itself (scaled nearest-neighbour).
SDL_Texture* EnlargedPicture(const PixelRect& destination) {
    if (!g_has_targets) return g_picture;
    const PixelSize crisp =
        CrispScaleSize(g_picture_size, {destination.w, destination.h}, g_texture_limit);
    if (!EnsureTexture(&g_crisp, &g_crisp_size, crisp, SDL_TEXTUREACCESS_TARGET,
                       SDL_ScaleModeLinear) ||
        SDL_SetRenderTarget(g_renderer, g_crisp) != 0) {
        return g_picture;
    }
    SDL_RenderCopy(g_renderer, g_picture, nullptr, nullptr);
    return g_crisp;
}

// Whether the renderer draws through OpenGL that a processor rasterises (Mesa's llvmpipe,
// softpipe or swrast, as in a virtual machine or a virtual X server). Such OpenGL costs many
// times the processor time of SDL's own software renderer for the same picture.
bool RasterisedInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int name);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (SDL_strstr(name, software) != nullptr) return true;
    }
    return false;
}

// The window's renderer: SDL's choice, unless that is OpenGL rasterised in software, where
// SDL's software renderer drawing straight into the window's pixels is far cheaper. A
// renderer the user chose (SDL_RENDER_DRIVER) is kept.
SDL_Renderer* CreateRenderer() {
    SDL_Renderer* renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(g_window, -1, 0);
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
        !RasterisedInSoftware(renderer)) {
        return renderer;
    }
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer != nullptr) return renderer;
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return SDL_CreateRenderer(g_window, -1, 0);
}

}  // namespace

bool OpenDisplay(const WindowSettings& settings) {
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | (settings.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height, flags);
    if (g_window == nullptr) return false;
    g_window_settings = settings;
    g_renderer = CreateRenderer();
    if (g_renderer == nullptr) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(g_renderer, &info) == 0) {
        const int limit = info.max_texture_width < info.max_texture_height
                              ? info.max_texture_width
                              : info.max_texture_height;
        if (limit > 0) g_texture_limit = limit;
    }
    g_has_targets = SDL_RenderTargetSupported(g_renderer) == SDL_TRUE;
    SDL_SetWindowMinimumSize(g_window, kScreen.w, kScreen.w * 3 / 4);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void ShowTitleNote(const char* note) {
    if (g_window == nullptr) return;
    SDL_SetWindowTitle(g_window, (std::string(kWindowTitle) + " - " + note).c_str());
}

void CloseDisplay() {
    ForgetDisplayTextures();
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

void ForgetDisplayTextures() {
    ReleaseTexture(&g_crisp, &g_crisp_size);
    ReleaseTexture(&g_picture, &g_picture_size);
}

bool UpdateDisplay() {
    TakeDisplaySnapshot(&g_latest);
    const bool cursor = CursorBlinkOn();
    const bool blinked = g_latest.mode == DisplayMode::kText && cursor != g_shown_cursor;
    if (g_shown_valid && g_picture != nullptr && !blinked && SamePicture(g_latest, g_shown)) {
        return false;
    }
    g_shown = g_latest;
    g_shown_cursor = cursor;
    g_shown_valid = true;
    DrawDisplay();
    return true;
}

void DrawDisplay() {
    if (g_renderer == nullptr) return;
    if (!g_shown_valid) {
        TakeDisplaySnapshot(&g_shown);
        g_shown_valid = true;
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(g_renderer, &width, &height);
    const PixelRect destination = LetterboxRect(width, height);
    SDL_Texture* shown = nullptr;
    if (destination.w > 0 && UploadPicture()) shown = EnlargedPicture(destination);
    SDL_SetRenderTarget(g_renderer, nullptr);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    if (shown != nullptr) {
        const SDL_Rect to = {destination.x, destination.y, destination.w, destination.h};
        SDL_RenderCopy(g_renderer, shown, nullptr, &to);
    }
    SDL_RenderPresent(g_renderer);
}

void ToggleFullScreen() {
    if (g_window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(g_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

WindowSettings ShownWindowSettings() {
    if (g_window == nullptr) return g_window_settings;
    g_window_settings.full_screen =
        (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!g_window_settings.full_screen) {
        SDL_GetWindowSize(g_window, &g_window_settings.width, &g_window_settings.height);
    }
    return g_window_settings;
}

void WindowPointToScreen(int x, int y, int* screen_x, int* screen_y) {
    // The picture's place as drawn: the renderer's output has the window's size (the
    // window asks for no high-density pixels), also when a full-screen switch that no
    // window manager carried out has left SDL believing otherwise.
    int width = 0;
    int height = 0;
    if (g_renderer != nullptr) SDL_GetRendererOutputSize(g_renderer, &width, &height);
    OutputToScreen(LetterboxRect(width, height), kScreen, x, y, screen_x, screen_y);
}

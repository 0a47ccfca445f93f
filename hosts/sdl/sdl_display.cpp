// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hosts/sdl/host_panels.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/shared/display_render.h"
#include "hosts/shared/picture_layout.h"
#include "hosts/shared/picture_scaler.h"
#include "pc/host_api/host_io.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KX_HAVE_XLIB)
#include <X11/Xlib.h>
#endif
#if defined(__linux__)
#include <glob.h>
#endif

namespace {

constexpr char kWindowTitle[] = "KWADOX2";
// While the boss page shows, the window is titled as the file the page views.
constexpr char kBossTitle[] = "virlist.txt";
constexpr PixelSize kScreen = {kGraphicsScreenWidth, kGraphicsScreenHeight};
constexpr Uint64 kFramesPerSecond = 70;
constexpr Uint64 kBlinkFrames = 8;
// The largest crisp image when the renderer does not say how large a texture may be.
constexpr int kDefaultTextureLimit = 4096;
// The layout of SDL_PIXELFORMAT_RGB888, the streaming texture's format.
constexpr PixelLayout kTextureLayout = {16, 8, 0};

SDL_Window* g_window = nullptr;
// With a GPU: the renderer, and the picture enlarged by a whole factor in a streaming texture
// that the GPU smooths to the window's size. Without one (null): the picture is enlarged by
// nearest neighbour straight into the window's own pixels.
SDL_Renderer* g_renderer = nullptr;
int g_texture_limit = kDefaultTextureLimit;
WindowSettings g_window_settings;  // the last known size as a window
SDL_Texture* g_texture = nullptr;
PixelSize g_texture_size = {0, 0};
PixelLayout g_surface_layout = {16, 8, 0};

// What the window shows and what the machine published last, as colour indices: only the
// rows that differ are drawn again.
std::unique_ptr<IndexedImage> g_shown;
std::unique_ptr<IndexedImage> g_latest;
DisplaySnapshot g_snapshot;
bool g_shown_valid = false;
bool g_repaint = true;        // the next draw repaints the whole window
bool g_saw_graphics = false;  // text mode after the game's graphics is the boss page
bool g_boss_shown = false;
std::string g_title_note;
std::optional<HostPanel> g_panel;  // the host's own panel over the picture
uint32_t g_packed[256];

// The text cursor's blink, as the VGA makes it: 8 frames on, 8 frames off.
Uint64 BlinkPhase(Uint64 ms) {
    return ms * kFramesPerSecond / (1000 * kBlinkFrames);
}

bool CursorBlinkOn() {
    return BlinkPhase(SDL_GetTicks64()) % 2 == 0;
}

bool ExistsGpuDevice() {
#if defined(__linux__)
    glob_t found;
    const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 ||
                     glob("/dev/nvidia[0-9]*", 0, nullptr, &found) == 0;
    globfree(&found);
    return any;
#else
    return true;
#endif
}

// Whether the X server lets clients render on a GPU. A virtual X server (Xvfb, a VNC server)
// has none of these extensions, and its OpenGL would be rasterised on the processor.
bool XServerRendersOnGpu() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(KX_HAVE_XLIB)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(g_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

// Decided before any renderer exists, so that no software OpenGL is loaded to find out.
bool UseGpu() {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return true;
    return ExistsGpuDevice() && XServerRendersOnGpu();
}

// Whether the renderer draws through OpenGL that a processor rasterises (Mesa's llvmpipe,
// softpipe or swrast) although a GPU seemed to be there.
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

// The GPU's renderer, or null when there is none worth using. A renderer the user chose
// (SDL_RENDER_DRIVER) is kept whatever it is.
SDL_Renderer* CreateGpuRenderer() {
    const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(g_window, -1, flags);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(g_window, -1, 0);
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
        !RasterisedInSoftware(renderer)) {
        return renderer;
    }
    SDL_DestroyRenderer(renderer);
    return nullptr;
}

// The window's own pixels, when they are 32 bits each; their layout in g_surface_layout.
SDL_Surface* WindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
    g_surface_layout = {surface->format->Rshift, surface->format->Gshift, surface->format->Bshift};
    return surface;
}

bool UseWindowSurface() {
    // SDL would otherwise back the window's pixels with a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return WindowSurface() != nullptr;
}

void ReleaseTexture() {
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
    g_texture_size = {0, 0};
}

bool EnsureTexture(PixelSize size) {
    if (g_texture != nullptr && g_texture_size.w == size.w && g_texture_size.h == size.h) {
        return true;
    }
    ReleaseTexture();
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  size.w, size.h);
    if (g_texture == nullptr) return false;
    SDL_SetTextureScaleMode(g_texture, SDL_ScaleModeLinear);
    g_texture_size = size;
    g_repaint = true;
    return true;
}

// Enlarges `rows` of the shown picture by whole factors into the texture; the GPU smooths
// it to the window.
void DrawWithGpu(RowSpan rows) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(g_renderer, &width, &height);
    const PixelRect destination = LetterboxRect(width, height);
    const IndexedImage& image = *g_shown;
    bool shown = false;
    if (destination.w > 0) {
        const PixelSize crisp = CrispScaleSize({image.width, image.height},
                                               {destination.w, destination.h}, g_texture_limit);
        shown = EnsureTexture(crisp);
        if (g_repaint) rows = {0, image.height};
        const RowSpan out = OutputRowsShowing(rows, image.height, crisp.h);
        const SDL_Rect area = {0, out.first, crisp.w, out.end - out.first};
        void* pixels = nullptr;
        int pitch = 0;
        if (shown && area.h > 0 && SDL_LockTexture(g_texture, &area, &pixels, &pitch) == 0) {
            PackColours(image, kTextureLayout, g_packed);
            ScaleRows(image, g_packed, crisp, out, static_cast<uint8_t*>(pixels), pitch);
            SDL_UnlockTexture(g_texture);
        }
    }
    g_repaint = false;
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    if (shown) {
        const SDL_Rect to = {destination.x, destination.y, destination.w, destination.h};
        SDL_RenderCopy(g_renderer, g_texture, nullptr, &to);
    }
    SDL_RenderPresent(g_renderer);
}

// Enlarges `rows` of the shown picture by nearest neighbour straight into the window's
// pixels, and shows only those.
void DrawInWindow(RowSpan rows) {
    SDL_Surface* surface = WindowSurface();
    if (surface == nullptr) return;
    const PixelRect destination = LetterboxRect(surface->w, surface->h);
    const IndexedImage& image = *g_shown;
    const bool whole = g_repaint;
    if (whole) rows = {0, image.height};
    g_repaint = false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const RowSpan out = OutputRowsShowing(rows, image.height, destination.h);
    if (destination.w > 0 && out.end > out.first) {
        PackColours(image, g_surface_layout, g_packed);
        uint8_t* first = static_cast<uint8_t*>(surface->pixels) +
                         (destination.y + out.first) * surface->pitch + destination.x * 4;
        ScaleRows(image, g_packed, {destination.w, destination.h}, out, first, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect changed = whole ? SDL_Rect{0, 0, surface->w, surface->h}
                                   : SDL_Rect{destination.x, destination.y + out.first,
                                              destination.w, out.end - out.first};
    if (changed.w > 0 && changed.h > 0) SDL_UpdateWindowSurfaceRects(g_window, &changed, 1);
}

void Draw(RowSpan rows) {
    if (g_renderer != nullptr) {
        DrawWithGpu(rows);
    } else {
        DrawInWindow(rows);
    }
}

// The snapshot as the window shows it: with the host's panel over it.
void Render(IndexedImage* image) {
    RenderIndexed(g_snapshot, CursorBlinkOn(), image);
    if (g_panel) DrawHostPanel(*g_panel, image);
}

void TakeShownFrame() {
    TakeDisplaySnapshot(&g_snapshot);
    Render(g_shown.get());
    g_shown_valid = true;
}

bool OpenRendering() {
    if (UseGpu()) {
        g_renderer = CreateGpuRenderer();
        if (g_renderer != nullptr) return true;
    }
    if (UseWindowSurface()) return true;
    // A window whose pixels are not 32-bit: SDL's software renderer converts them.
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    return g_renderer != nullptr;
}

PixelSize OutputSize() {
    // The picture's place as drawn: the renderer's output or the window's pixels (as many as
    // the display gives the window, more than its size on a scaled display), also when a
    // full-screen switch that no window manager carried out has left SDL believing otherwise.
    int width = 0;
    int height = 0;
    if (g_renderer != nullptr) {
        SDL_GetRendererOutputSize(g_renderer, &width, &height);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(g_window)) {
        width = surface->w;
        height = surface->h;
    }
    return {width, height};
}

// The settings with the window no larger than the usable area of the display it opens on;
// a window of no remembered size gets the size that suits the display. The usable area is
// in the window system's units (points on a scaled display, where the window's pixels are
// finer), so the share of the screen is the same at any scale factor.
WindowSettings FittedToDisplay(const WindowSettings& settings) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return settings;
    WindowSettings fitted = settings;
    if (!settings.sized) {
        const int scale = FirstWindowScale(usable.w, usable.h);
        fitted.width = scale * kScaleWidth;
        fitted.height = scale * kScaleHeight;
    }
    return FitWindow(fitted, usable.w, usable.h);
}

void ShowTitle() {
    if (g_window == nullptr) return;
    if (g_boss_shown) {
        SDL_SetWindowTitle(g_window, kBossTitle);
        return;
    }
    const std::string title =
        g_title_note.empty() ? kWindowTitle : std::string(kWindowTitle) + " - " + g_title_note;
    SDL_SetWindowTitle(g_window, title.c_str());
}

// The boss page is the text page the program shows after its graphics.
void FollowBossPage() {
    if (g_snapshot.mode == DisplayMode::kGraphics) g_saw_graphics = true;
    const bool boss = g_saw_graphics && g_snapshot.mode == DisplayMode::kText;
    if (boss == g_boss_shown) return;
    g_boss_shown = boss;
    ShowTitle();
}

// The installed icon's art, for the window's title bar and the desktop's task switcher.
void SetWindowIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(kWindowIconPixels), kWindowIconSide, kWindowIconSide, 32,
        kWindowIconSide * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(g_window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

bool OpenDisplay(const WindowSettings& asked) {
    const WindowSettings settings = FittedToDisplay(asked);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (settings.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height, flags);
    if (g_window == nullptr) return false;
    SetWindowIcon();
    g_window_settings = settings;
    if (!OpenRendering()) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    if (g_renderer != nullptr && SDL_GetRendererInfo(g_renderer, &info) == 0) {
        const int limit = info.max_texture_width < info.max_texture_height
                              ? info.max_texture_width
                              : info.max_texture_height;
        if (limit > 0) g_texture_limit = limit;
    }
    g_shown = std::make_unique<IndexedImage>();
    g_latest = std::make_unique<IndexedImage>();
    g_shown_valid = false;
    g_repaint = true;
    g_saw_graphics = false;
    g_boss_shown = false;
    g_title_note.clear();
    g_panel.reset();
    SDL_SetWindowMinimumSize(g_window, kScreen.w, kScreen.w * 3 / 4);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void ShowTitleNote(const std::string& note) {
    g_title_note = note;
    ShowTitle();
}

void ShowHostPanel(const HostPanel* panel) {
    if (panel == nullptr) {
        g_panel.reset();
    } else {
        g_panel = *panel;
    }
    if (g_window == nullptr || !g_shown_valid) return;
    Render(g_shown.get());
    g_repaint = true;
    Draw({0, 0});
}

void HideDisplay() {
    if (g_window != nullptr) SDL_HideWindow(g_window);
}

void CloseDisplay() {
    ForgetDisplayTextures();
    if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
    g_shown.reset();
    g_latest.reset();
}

void ForgetDisplayTextures() {
    ReleaseTexture();
    g_repaint = true;
}

bool UpdateDisplay() {
    if (g_window == nullptr) return false;
    TakeDisplaySnapshot(&g_snapshot);
    FollowBossPage();
    Render(g_latest.get());
    const RowSpan rows = ChangedRows(*g_shown, *g_latest);
    if (g_shown_valid && !g_repaint && rows.first == rows.end) return false;
    std::swap(g_shown, g_latest);
    g_shown_valid = true;
    Draw(rows);
    return true;
}

void DrawDisplay() {
    if (g_window == nullptr) return;
    if (!g_shown_valid) TakeShownFrame();
    g_repaint = true;
    Draw({0, 0});
}

int MillisecondsToCursorBlink() {
    if (!g_shown_valid || g_snapshot.mode != DisplayMode::kText) return -1;
    const Uint64 now = SDL_GetTicks64();
    const Uint64 phase_length = 1000 * kBlinkFrames;
    const Uint64 next =
        ((BlinkPhase(now) + 1) * phase_length + kFramesPerSecond - 1) / kFramesPerSecond;
    return next > now ? static_cast<int>(next - now) : 0;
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
    const PixelSize output = g_window != nullptr ? OutputSize() : PixelSize{0, 0};
    // Pointer positions are in the window's units, which a scaled display makes larger than
    // its pixels.
    int width = 0;
    int height = 0;
    if (g_window != nullptr) SDL_GetWindowSize(g_window, &width, &height);
    if (width > 0 && height > 0) {
        x = static_cast<int>(int64_t{x} * output.w / width);
        y = static_cast<int>(int64_t{y} * output.h / height);
    }
    OutputToScreen(LetterboxRect(output.w, output.h), kScreen, x, y, screen_x, screen_y);
}

// The canvas sits in the page's screen area as its largest centred 4:3 rectangle. Each frame is
// rendered to RGB at the machine's resolution, enlarged by whole factors without smoothing into
// the canvas, and the canvas is then smoothed by the browser to its size on the page.
#include "platform/host/web/web_display.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

#include "platform/host/display_render.h"
#include "platform/host/picture_layout.h"
#include "platform/pc/host_api/host_io.h"

namespace {

constexpr PixelSize kScreen = {kGraphicsScreenWidth, kGraphicsScreenHeight};
// The largest canvas the crisp enlargement makes, on each axis.
constexpr int kCrispLimit = 4096;
// The text cursor blinks as the VGA's does: 16 frames on, 16 off at 70 Hz.
constexpr double kCursorPhaseMs = 16 * 1000.0 / 70;

PixelRect g_picture = {0, 0, 0, 0};  // CSS pixels within the screen area
double g_pixel_ratio = 1.0;          // device pixels per CSS pixel
bool g_layout_changed = true;

DisplaySnapshot g_latest;
DisplaySnapshot g_shown;
bool g_shown_valid = false;
bool g_shown_cursor = false;
RgbImage g_image;
std::vector<uint8_t> g_rgba;

// Places the canvas at a rectangle of the screen area (CSS pixels).
EM_JS(void, web_place_canvas, (int x, int y, int w, int h), {
    if (Module.kwadoxPlaceCanvas) Module.kwadoxPlaceCanvas(x, y, w, h);
});

// Shows an RGBA picture of `w` x `h`, enlarged without smoothing to `crisp_w` x `crisp_h`.
EM_JS(void, web_present,
      (const uint8_t* rgba, int w, int h, int crisp_w, int crisp_h, bool pointer_shown), {
          if (Module.kwadoxPresent) {
              Module.kwadoxPresent(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, crisp_w, crisp_h,
                                   pointer_shown);
          }
      });

// Tells the page whether the display shows text (true) or graphics.
EM_JS(void, web_text_mode, (bool text), {
    if (Module.kwadoxTextMode) Module.kwadoxTextMode(text);
});

bool SamePointer(const DisplaySnapshot& a, const DisplaySnapshot& b) {
    if (a.pointer_visible != b.pointer_visible) return false;
    if (!a.pointer_visible) return true;
    return a.pointer_x == b.pointer_x && a.pointer_y == b.pointer_y &&
           a.pointer_hot_x == b.pointer_hot_x && a.pointer_hot_y == b.pointer_hot_y &&
           std::memcmp(a.pointer_masks, b.pointer_masks, sizeof a.pointer_masks) == 0;
}

bool SameDisplay(const DisplaySnapshot& a, const DisplaySnapshot& b) {
    if (a.mode != b.mode) return false;
    if (a.mode == DisplayMode::kText) {
        return std::memcmp(a.text, b.text, sizeof a.text) == 0 &&
               a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
    }
    return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0 &&
           std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 && SamePointer(a, b);
}

void ToRgba(const RgbImage& image, std::vector<uint8_t>* rgba) {
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    rgba->resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        (*rgba)[i * 4] = image.rgb[i * 3];
        (*rgba)[i * 4 + 1] = image.rgb[i * 3 + 1];
        (*rgba)[i * 4 + 2] = image.rgb[i * 3 + 2];
        (*rgba)[i * 4 + 3] = 0xFF;
    }
}

int DevicePixels(int css) {
    return static_cast<int>(css * g_pixel_ratio + 0.5);
}

}  // namespace

void ScreenPointAt(int x, int y, int* screen_x, int* screen_y) {
    OutputToScreen(g_picture, kScreen, x, y, screen_x, screen_y);
}

extern "C" {

// The page's screen area is `width` x `height` CSS pixels at `pixel_ratio` device pixels each.
EMSCRIPTEN_KEEPALIVE void WebSetOutputSize(int width, int height, double pixel_ratio) {
    g_picture = LetterboxRect(width, height);
    g_pixel_ratio = pixel_ratio > 0 ? pixel_ratio : 1.0;
    g_layout_changed = true;
    web_place_canvas(g_picture.x, g_picture.y, g_picture.w, g_picture.h);
}

// An animation frame: draws what the display shows when it differs from what the canvas shows.
EMSCRIPTEN_KEEPALIVE void WebDrawFrame() {
    TakeDisplaySnapshot(&g_latest);
    const bool cursor = static_cast<long long>(emscripten_get_now() / kCursorPhaseMs) % 2 == 0;
    const bool cursor_matters = g_latest.mode == DisplayMode::kText;
    if (g_shown_valid && !g_layout_changed && SameDisplay(g_latest, g_shown) &&
        (!cursor_matters || cursor == g_shown_cursor)) {
        return;
    }
    if (!g_shown_valid || g_latest.mode != g_shown.mode) {
        web_text_mode(g_latest.mode == DisplayMode::kText);
    }
    g_shown = g_latest;
    g_shown_valid = true;
    g_shown_cursor = cursor;
    g_layout_changed = false;
    RenderDisplay(g_shown, cursor, &g_image);
    ToRgba(g_image, &g_rgba);
    const PixelSize crisp =
        CrispScaleSize({g_image.width, g_image.height},
                       {DevicePixels(g_picture.w), DevicePixels(g_picture.h)}, kCrispLimit);
    const bool pointer_shown = g_shown.mode == DisplayMode::kGraphics && g_shown.pointer_visible;
    web_present(g_rgba.data(), g_image.width, g_image.height, crisp.w, crisp.h, pointer_shown);
}

}  // extern "C"

// SPDX-License-Identifier: GPL-2.0-or-later
// The canvas sits in the page's screen area as its largest centred 4:3 rectangle. Each frame
// that differs is coloured to RGBA at the machine's resolution in one pass, enlarged by whole
// factors without smoothing into the canvas, and the canvas is then smoothed by the browser to its
// size on the page.
#include "hosts/web/web_display.h"

#include <emscripten.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/shared/display_render.h"
#include "hosts/shared/picture_layout.h"
#include "hosts/shared/picture_scaler.h"
#include "pc/host_api/host_io.h"

namespace {

constexpr PixelSize kScreen = {kGraphicsScreenWidth, kGraphicsScreenHeight};
// The largest canvas the crisp enlargement makes, on each axis.
constexpr int kCrispLimit = 4096;
// The text cursor blinks as the VGA's does: 16 frames on, 16 off at 70 Hz.
constexpr double kCursorPhaseMs = 16 * 1000.0 / 70;
// RGBA bytes as one little-endian 32-bit word each, always opaque.
constexpr PixelLayout kRgbaLayout = {0, 8, 16};
constexpr uint32_t kOpaque = 0xFF000000;

PixelRect g_picture = {0, 0, 0, 0};  // CSS pixels within the screen area
double g_pixel_ratio = 1.0;          // device pixels per CSS pixel
bool g_layout_changed = true;
bool g_change_told = false;  // the page was told of a change it has not drawn yet

DisplaySnapshot g_latest;
DisplaySnapshot g_shown;
bool g_shown_valid = false;
bool g_shown_cursor = false;
std::unique_ptr<IndexedImage> g_image = std::make_unique<IndexedImage>();
std::vector<uint32_t> g_rgba;
uint32_t g_packed[256];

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

// The display differs from what the canvas shows: the page draws on its next animation frame.
EM_JS(void, web_display_changed, (), {
    if (Module.kwadoxDisplayChanged) Module.kwadoxDisplayChanged();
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

// The picture at the machine's resolution in RGBA: one look-up a pixel.
void ToRgba(const IndexedImage& image, std::vector<uint32_t>* rgba) {
    PackColours(image, kRgbaLayout, g_packed);
    for (uint32_t& colour : g_packed) colour |= kOpaque;
    const PixelSize size = {image.width, image.height};
    rgba->resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    ScaleRows(image, g_packed, size, {0, image.height}, reinterpret_cast<uint8_t*>(rgba->data()),
              image.width * static_cast<int>(sizeof(uint32_t)));
}

int DevicePixels(int css) {
    return static_cast<int>(css * g_pixel_ratio + 0.5);
}

}  // namespace

void WebNoteDisplay() {
    if (g_change_told || !g_shown_valid) return;
    TakeDisplaySnapshot(&g_latest);
    if (SameDisplay(g_latest, g_shown)) return;
    g_change_told = true;
    web_display_changed();
}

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

// An animation frame: draws what the display shows when it differs from what the canvas
// shows. Returns 1 when the page should draw again on the next animation frame (the picture
// is changing, or a text cursor blinks), 0 when it can wait for WebNoteDisplay's call.
EMSCRIPTEN_KEEPALIVE int WebDrawFrame() {
    g_change_told = false;
    TakeDisplaySnapshot(&g_latest);
    const bool cursor = static_cast<long long>(emscripten_get_now() / kCursorPhaseMs) % 2 == 0;
    const bool cursor_matters = g_latest.mode == DisplayMode::kText;
    if (g_shown_valid && !g_layout_changed && SameDisplay(g_latest, g_shown) &&
        (!cursor_matters || cursor == g_shown_cursor)) {
        return cursor_matters ? 1 : 0;
    }
    if (!g_shown_valid || g_latest.mode != g_shown.mode) {
        web_text_mode(g_latest.mode == DisplayMode::kText);
    }
    g_shown = g_latest;
    g_shown_valid = true;
    g_shown_cursor = cursor;
    g_layout_changed = false;
    RenderIndexed(g_shown, cursor, g_image.get());
    ToRgba(*g_image, &g_rgba);
    const IndexedImage& image = *g_image;
    const PixelSize crisp =
        CrispScaleSize({image.width, image.height},
                       {DevicePixels(g_picture.w), DevicePixels(g_picture.h)}, kCrispLimit);
    const bool pointer_shown = g_shown.mode == DisplayMode::kGraphics && g_shown.pointer_visible;
    web_present(reinterpret_cast<const uint8_t*>(g_rgba.data()), image.width, image.height, crisp.w,
                crisp.h, pointer_shown);
    return 1;
}

}  // extern "C"

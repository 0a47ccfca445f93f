// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keyboard and mouse, handed to the machine: set-1 make and break codes with the
// character the key typed, the browser's own key repeats dropped (the keyboard controller makes
// its own typematic repeat), and the pointer in screen pixels.
#include <emscripten.h>

#include <cstdint>

#include "hosts/shared/code_page.h"
#include "hosts/web/key_codes.h"
#include "hosts/web/web_display.h"
#include "hosts/web/web_host.h"
#include "pc/host_api/host_io.h"

namespace {

constexpr int kPointerButtons = 2;

// Held keys, by make code and 80h for the grey keys.
bool g_held[256] = {};
bool g_button_held[kPointerButtons] = {};

int HeldIndex(Set1Key key) {
    return key.code | (key.extended ? 0x80 : 0);
}

void SendPointer(int x, int y) {
    int screen_x;
    int screen_y;
    ScreenPointAt(x, y, &screen_x, &screen_y);
    PostPointerMotion(screen_x, screen_y);
}

}  // namespace

extern "C" {

// A key went down or up. `code` is its KeyboardEvent.code, `repeat` whether the browser repeats
// a held key, `code_point` the Unicode character it typed (0 for none).
EMSCRIPTEN_KEEPALIVE void WebKey(const char* code, bool pressed, bool repeat, uint32_t code_point) {
    Set1Key key;
    if (!Set1KeyForCode(code, &key)) return;
    bool& held = g_held[HeldIndex(key)];
    if (pressed) {
        if (repeat || held) return;
        held = true;
        PostKey(key.code, key.extended, true, CodePageCode(code_point));
    } else {
        if (!held) return;
        held = false;
        PostKey(key.code, key.extended, false, 0);
    }
    WakeProgram();
}

// The page lost the keyboard (another window, another tab): every held key and button is let go.
EMSCRIPTEN_KEEPALIVE void WebReleaseAll() {
    for (bool& held : g_held) held = false;
    ReleaseAllKeys();
    for (int button = 0; button < kPointerButtons; ++button) {
        if (!g_button_held[button]) continue;
        g_button_held[button] = false;
        PostPointerButton(button, false);
    }
    WakeProgram();
}

// The mouse moved to (x, y), CSS pixels in the page's screen area.
EMSCRIPTEN_KEEPALIVE void WebPointerMotion(int x, int y) {
    SendPointer(x, y);
    WakeProgram();
}

// A mouse button (0 left, 1 right) went down or up at (x, y).
EMSCRIPTEN_KEEPALIVE void WebPointerButton(int button, bool pressed, int x, int y) {
    if (button < 0 || button >= kPointerButtons || g_button_held[button] == pressed) return;
    g_button_held[button] = pressed;
    SendPointer(x, y);
    PostPointerButton(button, pressed);
    WakeProgram();
}

}  // extern "C"

// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/redraw_requests.h"

#include <SDL_events.h>

#include <atomic>

namespace {

Uint32 g_event_type = 0;
std::atomic<bool> g_queued{false};  // an event is in SDL's queue, not yet taken
bool g_waiting = false;             // CPU thread: a request not yet posted

}  // namespace

void StartRedrawRequests(Uint32 event_type) {
    g_event_type = event_type;
    g_queued = false;
    g_waiting = false;
}

void RequestRedraw() {
    PostRedrawRequest();
    g_waiting = true;
}

void PostRedrawRequest() {
    if (!g_waiting) return;
    g_waiting = false;
    if (g_queued.exchange(true)) return;
    SDL_Event event = {};
    event.type = g_event_type;
    if (SDL_PushEvent(&event) != 1) g_queued = false;
}

void RedrawRequestTaken() {
    g_queued = false;
}

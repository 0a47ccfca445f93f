/*
 * Passes redraw requests to SDL through a helper thread. RequestRedraw sets a flag and wakes the
 * helper, which pushes one event; g_queued suppresses further requests until RedrawRequestTaken
 * clears it.
 */
#include "platform/host/sdl/redraw_requests.h"

#include <SDL_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

Uint32 g_event_type = 0;
std::atomic<bool> g_queued{false};  // an event is queued or about to be
std::mutex g_mutex;
std::condition_variable g_wake;
bool g_requested = false;
bool g_stopping = false;
std::thread g_pusher;

void PushRequests() {
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        g_wake.wait(lock, [] { return g_requested || g_stopping; });
        if (g_stopping) return;
        g_requested = false;
        // Released during the push so that RequestRedraw does not wait for SDL.
        lock.unlock();
        SDL_Event event = {};
        event.type = g_event_type;
        // With no event queued, nobody would call RedrawRequestTaken, and later requests would be
        // dropped.
        if (SDL_PushEvent(&event) != 1) g_queued = false;
        lock.lock();
    }
}

}  // namespace

void StartRedrawRequests(Uint32 event_type) {
    g_event_type = event_type;
    g_queued = false;
    g_requested = false;
    g_stopping = false;
    g_pusher = std::thread(PushRequests);
}

void StopRedrawRequests() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_stopping = true;
    }
    g_wake.notify_one();
    if (g_pusher.joinable()) g_pusher.join();
}

void RequestRedraw() {
    if (g_queued.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_requested = true;
    }
    g_wake.notify_one();
}

// Call this before reading the display, so that a change during the read queues a new event.
void RedrawRequestTaken() {
    g_queued = false;
}

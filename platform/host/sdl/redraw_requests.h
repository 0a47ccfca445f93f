// The CPU thread's "the display changed" for the main thread, as one SDL user event at a
// time. Pushing an SDL event can cost the pushing thread a round trip to the window system
// (SDL wakes its event loop through the X server), which the CPU thread must not pay inside
// a retrace: a helper thread pushes the event instead.
#pragma once

#include <SDL_stdinc.h>

// Starts the helper thread that pushes events of `event_type`.
void StartRedrawRequests(Uint32 event_type);
// Ends it (after the CPU thread has stopped asking).
void StopRedrawRequests();

// CPU thread: asks for a redraw; cheap, and coalesced while one is still queued.
void RequestRedraw();
// Main thread: the queued request is being handled; the next one queues a new event.
void RedrawRequestTaken();

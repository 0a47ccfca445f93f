// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU thread's "the display changed" for the main thread, as one SDL user event at a
// time. Pushing an SDL event can cost the pushing thread a message to the window system (SDL
// wakes its event loop through the X server), which the CPU thread must not pay inside a
// retrace: a request is posted when the CPU thread is next about to sleep, or at the next
// retrace when it has not slept for a whole frame.
#pragma once

#include <SDL_stdinc.h>

// The events to post are of `event_type`.
void StartRedrawRequests(Uint32 event_type);

// CPU thread: asks for a redraw; cheap. Posts the request of the frame before if that one
// still waits.
void RequestRedraw();
// CPU thread, about to sleep: posts a request that waits.
void PostRedrawRequest();
// Main thread: the queued request is being handled; the next one queues a new event.
void RedrawRequestTaken();

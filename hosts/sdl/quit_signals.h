// SPDX-License-Identifier: GPL-2.0-or-later
// The signals that ask the program to end: SIGHUP (the terminal closed, the user logged out),
// SIGINT and SIGTERM. A thread of their own takes them, so each ends the program through its
// normal shutdown, as closing the window does, and nothing typed or played is lost.
#pragma once

// Blocks the quit signals in the calling thread and in every thread it starts afterwards.
// Call it first, before any other thread exists.
void BlockQuitSignals();
// Starts the thread that waits for the quit signals and calls `on_quit` on it for each one.
void StartQuitSignals(void (*on_quit)());
// Ends that thread.
void StopQuitSignals();

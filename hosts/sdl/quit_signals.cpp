// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/quit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace {

std::thread g_waiter;
std::atomic<bool> g_stopping{false};

// Both the mask and sigwait use this one set: a signal waited for but not blocked could still take
// its default action and end the program.
sigset_t QuitSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void BlockQuitSignals() {
    const sigset_t signals = QuitSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void StartQuitSignals(void (*on_quit)()) {
    g_stopping = false;
    // The thread inherits its creator's signal mask, so BlockQuitSignals must have run in that
    // thread before this.
    g_waiter = std::thread([on_quit] {
        const sigset_t signals = QuitSignals();
        for (;;) {
            int signal_number;
            if (sigwait(&signals, &signal_number) != 0) continue;
            // StopQuitSignals sets the flag before it sends SIGTERM, so the wake-up it causes ends
            // the loop without calling on_quit.
            if (g_stopping) return;
            on_quit();
        }
    });
}

void StopQuitSignals() {
    // Nothing to join when the waiter was never started or has already been joined.
    if (!g_waiter.joinable()) return;
    g_stopping = true;
    // The waiter takes this one and sees that it is to stop.
    pthread_kill(g_waiter.native_handle(), SIGTERM);
    g_waiter.join();
}

// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_program.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/sdl/cpu_thread_host.h"
#include "hosts/sdl/gamepad_input.h"
#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/quit_signals.h"
#include "hosts/sdl/redraw_requests.h"
#include "hosts/sdl/replay_viewer.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "hosts/shared/file_problem.h"
#include "pc/host_api/host_io.h"

namespace {

// How long a program may take to end after the window was closed.
constexpr Uint64 kQuitGraceMs = 10000;
constexpr int kAbandonedStatus = 1;
constexpr int kPointerButtons = 2;

Uint32 g_redraw_event = 0;
Uint32 g_ended_event = 0;
Uint32 g_file_problem_event = 0;
std::atomic<bool> g_program_ended{false};
bool g_button_held[kPointerButtons] = {};
// The last file problem, for the window's title: written on the CPU thread, shown by the
// main thread.
std::mutex g_file_problem_mutex;
std::string g_file_problem;

void PrintOnlyFileProblem(const FileProblem& problem) {
    PrintFileProblem("kwadox2", problem);
}

// The player sees it on standard error and in the window's title until the program ends.
void ShowFileProblem(const FileProblem& problem) {
    PrintOnlyFileProblem(problem);
    {
        std::lock_guard<std::mutex> lock(g_file_problem_mutex);
        g_file_problem = DescribeFileProblem(problem);
    }
    SDL_Event event = {};
    event.type = g_file_problem_event;
    SDL_PushEvent(&event);
}

void ShowLastFileProblem() {
    std::lock_guard<std::mutex> lock(g_file_problem_mutex);
    ShowTitleNote(g_file_problem.c_str());
}

// A quit signal in the window: the same request as its close button.
void PushQuitRequest() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SendKey(uint8_t scan_code, bool extended, bool pressed, uint8_t character) {
    PostKey(scan_code, extended, pressed, character);
    WakeCpuThread();
}

void SendReleaseAll() {
    ReleaseAllKeys();
    WakeCpuThread();
}

void SendPointerMotion(int x, int y) {
    int screen_x;
    int screen_y;
    WindowPointToScreen(x, y, &screen_x, &screen_y);
    PostPointerMotion(screen_x, screen_y);
    WakeCpuThread();
}

void SendPointerButton(const SDL_MouseButtonEvent& event) {
    const int button = event.button == SDL_BUTTON_LEFT    ? 0
                       : event.button == SDL_BUTTON_RIGHT ? 1
                                                          : -1;
    const bool pressed = event.state == SDL_PRESSED;
    if (button < 0 || g_button_held[button] == pressed) return;
    g_button_held[button] = pressed;
    SendPointerMotion(event.x, event.y);
    PostPointerButton(button, pressed);
    WakeCpuThread();
}

void ReleasePointerButtons() {
    for (int button = 0; button < kPointerButtons; ++button) {
        if (!g_button_held[button]) continue;
        g_button_held[button] = false;
        PostPointerButton(button, false);
    }
    WakeCpuThread();
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleasePointerButtons();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            ShownWindowSettings();
            DrawDisplay();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            DrawDisplay();
            break;
        default:
            break;
    }
}

// The main thread's state while the program runs.
struct EventLoop {
    KeyboardTranslator keyboard{{SendKey, SendReleaseAll}};
    GamepadTranslator gamepad{{SendKey, SendReleaseAll}};
    bool quit_requested = false;
    Uint64 quit_deadline = 0;
    ReplayViewer* viewer = nullptr;  // while a replay plays
};

// After the replay's program ended: its last picture until the window closes.
bool HandleEndedReplayEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return false;
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    if (event.type == g_redraw_event || event.type == g_ended_event) {
        SetAudioMuted(true);
        UpdateDisplay();
    }
    return true;
}

void RequestQuit(EventLoop* loop) {
    if (loop->quit_requested) return;
    loop->quit_requested = true;
    loop->quit_deadline = SDL_GetTicks64() + kQuitGraceMs;
    if (loop->viewer) {
        StopCpuThreadProgram();
        return;
    }
    PostQuit();
    WakeCpuThread();
}

// Dispatches one event; returns false when the program has ended.
bool HandleEvent(const SDL_Event& event, EventLoop* loop) {
    if (HandleAudioEvent(event)) return true;
    if (loop->viewer && g_program_ended) {
        return !loop->quit_requested && HandleEndedReplayEvent(event);
    }
    if (event.type == g_ended_event || g_program_ended) return false;
    if (event.type == g_file_problem_event) {
        ShowLastFileProblem();
        return true;
    }
    if (loop->viewer && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) {
        if (HandleReplayKey(event.key, loop->viewer)) return true;
        RequestQuit(loop);
        return true;
    }
    if (event.type == g_redraw_event) {
        RedrawRequestTaken();
        UpdateDisplay();
        return true;
    }
    if (loop->keyboard.Handle(event)) ToggleFullScreen();
    loop->gamepad.Handle(event);
    switch (event.type) {
        case SDL_QUIT:
            RequestQuit(loop);
            break;
        case SDL_WINDOWEVENT:
            // The keyboard's translator has released every key: the gamepads' too.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loop->gamepad.Forget();
            HandleWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            SendPointerMotion(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            SendPointerButton(event.button);
            break;
        case SDL_RENDER_DEVICE_RESET:
            ForgetDisplayTextures();
            DrawDisplay();
            break;
        case SDL_RENDER_TARGETS_RESET:
            DrawDisplay();
            break;
        default:
            break;
    }
    return true;
}

[[noreturn]] void AbandonProgram() {
    std::fflush(stdout);
    std::fprintf(stderr, "kwadox2: the program did not end after the window was closed\n");
    std::_Exit(kAbandonedStatus);
}

// How long the loop may sleep: until the text cursor blinks or the end of the grace period
// for quitting, or (-1) until the next event.
int WaitTimeout(EventLoop* loop) {
    const Uint64 now = SDL_GetTicks64();
    int64_t timeout = MillisecondsToCursorBlink();
    if (timeout == 0) {
        UpdateDisplay();
        timeout = MillisecondsToCursorBlink();
    }
    if (loop->quit_requested) {
        if (now >= loop->quit_deadline) AbandonProgram();
        const int64_t left = static_cast<int64_t>(loop->quit_deadline - now);
        if (timeout < 0 || left < timeout) timeout = left;
    }
    return static_cast<int>(timeout);
}

// Runs the window's events until the program ends.
void RunEventLoop(ReplayViewer* viewer) {
    EventLoop loop;
    loop.viewer = viewer;
    if (viewer) UpdateReplaySound(*viewer);
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) {
            loop.keyboard.Flush();
            if (SDL_WaitEventTimeout(&event, WaitTimeout(&loop)) == 0) continue;
        }
        if (!HandleEvent(event, &loop)) return;
    }
}

// SDL falls back to drivers that show nothing when no real display answers; unless the user
// asked for one of them, there is then no display to open the window on.
bool HasRealDisplay() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* headless : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, headless) == 0) return false;
    }
    return true;
}

// A variable of the environment, or null when it is unset or empty.
const char* SetVariable(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Without a display the window program cannot run: standard error says which display or
// driver was tried and why it failed, and the exit status is 1.
int NoDisplay() {
    const char* driver = SetVariable("SDL_VIDEODRIVER");
    const char* x_display = SetVariable("DISPLAY");
    const char* wayland = SetVariable("WAYLAND_DISPLAY");
    std::string tried;
    if (driver != nullptr) tried = std::string("SDL_VIDEODRIVER=") + driver;
    if (driver == nullptr && x_display != nullptr) tried = std::string("DISPLAY=") + x_display;
    if (driver == nullptr && wayland != nullptr) {
        tried += (tried.empty() ? "WAYLAND_DISPLAY=" : " and WAYLAND_DISPLAY=");
        tried += wayland;
    }
    if (tried.empty()) {
        std::fprintf(stderr,
                     "kwadox2: no display to open a window on: neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set (start the game from a desktop session)\n");
    } else {
        std::fprintf(stderr, "kwadox2: cannot open a window on %s: %s\n", tried.c_str(),
                     SDL_GetError());
    }
    SDL_Quit();
    return 1;
}

}  // namespace

int RunSdlProgram(int (*program)(), const WindowSettings& window, WindowSettings* shown,
                  ReplayViewer* viewer) {
    // Before SDL starts any thread: SDL's own handlers would leave SIGHUP out.
    BlockQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(0) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay();
    if (!HasRealDisplay()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_SetError("SDL found only its \"%s\" video driver, which shows nothing",
                     driver != nullptr ? driver : "no");
        return NoDisplay();
    }
    if (!OpenDisplay(window)) return NoDisplay();
    g_redraw_event = SDL_RegisterEvents(3);
    if (g_redraw_event == static_cast<Uint32>(-1)) {
        CloseDisplay();
        return NoDisplay();
    }
    g_ended_event = g_redraw_event + 1;
    g_file_problem_event = g_redraw_event + 2;
    // Without gamepad support the game is played with the keyboard alone.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_StartTextInput();
    const MachineTime wake_rate = OpenAudio() ? kCpuWakeRateWithSound : kCpuWakeRate;
    StartRedrawRequests(g_redraw_event);
    StartQuitSignals(PushQuitRequest);
    const Host* host =
        StartCpuThreadHost(true, RequestRedraw, ShowFileProblem, PostRedrawRequest, wake_rate);
    int status = 0;
    std::thread cpu([host, program, &status] {
        // Above the ordinary threads of a busy machine, so that the sound's events are posted
        // within the mixer's lead (where the system allows it; else nothing changes).
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
        status = RunProgram(host, program);
        g_program_ended = true;
        SDL_Event event = {};
        event.type = g_ended_event;
        SDL_PushEvent(&event);
    });
    DrawDisplay();
    RunEventLoop(viewer);
    if (shown != nullptr) *shown = ShownWindowSettings();
    // The other threads push their last events (the program's end, a quit signal) before the
    // window goes: SDL wakes the event loop through the window, and a wake-up sent to a
    // window already destroyed is an X error that ends the process.
    cpu.join();
    StopQuitSignals();
    CloseAudio();
    CloseDisplay();
    SDL_Quit();
    return status;
}

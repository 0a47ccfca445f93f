// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_program.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hosts/sdl/bindings_screen.h"
#include "hosts/sdl/cpu_thread_host.h"
#include "hosts/sdl/gamepad_input.h"
#include "hosts/sdl/host_panels.h"
#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/quit_signals.h"
#include "hosts/sdl/redraw_requests.h"
#include "hosts/sdl/replay_viewer.h"
#include "hosts/sdl/screenshots.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "hosts/shared/file_problem.h"
#include "pc/host_api/host_io.h"

namespace {

// How long a program may take to end after the window was closed.
constexpr Uint64 kQuitGraceMs = 10000;
constexpr int kAbandonedStatus = 1;
constexpr int kPointerButtons = 2;
// How long a passing note (a screenshot's file, the volume) stays in the window's title.
constexpr Uint64 kPassingNoteMs = 3000;
constexpr int kVolumeStep = 10;

Uint32 g_redraw_event = 0;
Uint32 g_ended_event = 0;
// Read by threads that post title notes (a league's answer) as well.
std::atomic<Uint32> g_file_problem_event{0};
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
    PostTitleNote(DescribeFileProblem(problem));
}

std::string LastFileProblem() {
    std::lock_guard<std::mutex> lock(g_file_problem_mutex);
    return g_file_problem;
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
    explicit EventLoop(const WindowComforts& chosen)
        : comforts(chosen),
          keyboard({SendKey, SendReleaseAll}, chosen.bindings),
          gamepad({SendKey, SendReleaseAll}, chosen.bindings) {}
    const WindowComforts& comforts;
    KeyboardTranslator keyboard;
    GamepadTranslator gamepad;
    bool quit_requested = false;
    Uint64 quit_deadline = 0;
    ReplayViewer* viewer = nullptr;        // while a replay plays
    std::optional<BindingsScreen> screen;  // while the bindings screen is open
    int volume = kFullVolume;
    std::string passing_note;  // shown in the title until passing_until
    Uint64 passing_until = 0;
};

// The title's note: a passing one while it lasts, else the replay's state or the last file
// problem.
void ShowTitle(EventLoop* loop) {
    if (!loop->passing_note.empty() && SDL_GetTicks64() >= loop->passing_until) {
        loop->passing_note.clear();
    }
    std::string note = loop->passing_note;
    if (note.empty()) note = LastFileProblem();
    if (note.empty() && loop->viewer) note = ReplayTitleNote(*loop->viewer);
    ShowTitleNote(note);
}

void ShowPassingNote(EventLoop* loop, const std::string& note) {
    loop->passing_note = note;
    loop->passing_until = SDL_GetTicks64() + kPassingNoteMs;
    ShowTitle(loop);
}

void TakeScreenshot(EventLoop* loop) {
    std::string path;
    std::string error;
    if (SaveScreenshot(loop->comforts.screenshot_folder, loop->comforts.screenshot_scale, &path,
                       &error)) {
        std::printf("kwadox2: screenshot saved as %s\n", path.c_str());
        std::fflush(stdout);
        ShowPassingNote(loop, "screenshot " + path);
        return;
    }
    std::fprintf(stderr, "kwadox2: the screenshot was not saved: %s\n", error.c_str());
    ShowPassingNote(loop, "no screenshot: " + error);
}

// The volume a step further, on the steps of 10 %.
void StepVolume(EventLoop* loop, int direction) {
    const int steps = direction > 0 ? loop->volume / kVolumeStep + 1
                                    : (loop->volume + kVolumeStep - 1) / kVolumeStep - 1;
    loop->volume = std::clamp(steps * kVolumeStep, 0, kFullVolume);
    SetAudioVolume(loop->volume);
    ShowPassingNote(loop, "volume " + std::to_string(loop->volume) + " %");
}

// The host's panel the window shows: the bindings screen's, else the pad's letter picker's.
void ShowPanels(EventLoop* loop) {
    if (loop->screen) {
        const HostPanel panel = loop->screen->Panel();
        ShowHostPanel(&panel);
    } else if (loop->gamepad.picker().open()) {
        const HostPanel panel = loop->gamepad.picker().Panel();
        ShowHostPanel(&panel);
    } else {
        ShowHostPanel(nullptr);
    }
}

// The program waits, silent, while the bindings screen is open.
void HoldProgram(EventLoop* loop, bool held) {
    const int speed = loop->viewer ? loop->viewer->speed : 1;
    const bool paused = loop->viewer ? loop->viewer->paused : false;
    SetPlaybackPace(speed, held || paused);
    if (held || !loop->viewer) {
        SetAudioMuted(held);
    } else {
        UpdateReplaySound(*loop->viewer);
    }
}

void OpenBindingsScreen(EventLoop* loop) {
    if (loop->screen) return;
    loop->keyboard.ReleaseAll();
    loop->gamepad.Forget();
    loop->screen.emplace(loop->keyboard.bindings());
    HoldProgram(loop, true);
    ShowPanels(loop);
}

// Takes the screen's bindings (saved for the next run) and lets the program go on.
void CloseBindingsScreen(EventLoop* loop) {
    if (!loop->screen) return;
    if (loop->screen->changed()) {
        const InputBindings& bindings = loop->screen->bindings();
        loop->keyboard.SetBindings(bindings);
        loop->gamepad.SetBindings(bindings);
        std::string error;
        const std::string& path = loop->comforts.bindings_path;
        if (!path.empty() && !SaveBindings(path, bindings, &error)) {
            std::fprintf(stderr, "kwadox2: the bindings were not saved: %s\n", error.c_str());
        }
    }
    loop->screen.reset();
    HoldProgram(loop, false);
    ShowPanels(loop);
}

// While the bindings screen is open it takes the keys and the pads' buttons; true when the
// event was one of them.
bool HandleBindingsScreen(const SDL_Event& event, EventLoop* loop) {
    if (!loop->screen) return false;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            if (loop->screen->Handle(event)) {
                ShowPanels(loop);
            } else {
                CloseBindingsScreen(loop);
            }
            return true;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

void CarryOut(BoundAction action, EventLoop* loop) {
    switch (action) {
        case BoundAction::kFullScreen:
            ToggleFullScreen();
            break;
        case BoundAction::kScreenshot:
            TakeScreenshot(loop);
            break;
        case BoundAction::kVolumeDown:
            StepVolume(loop, -1);
            break;
        case BoundAction::kVolumeUp:
            StepVolume(loop, 1);
            break;
        case BoundAction::kBindingsScreen:
            OpenBindingsScreen(loop);
            break;
        case BoundAction::kLetters:
            ShowPanels(loop);
            break;
        default:
            break;
    }
}

// The window's own keys, kept from the viewer too; true when the key was one.
bool HandleWindowKey(const SDL_Event& event, EventLoop* loop) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const BoundAction action = KeyAction(loop->comforts.bindings, event.key.keysym.scancode);
    if (action == BoundAction::kNone || BoundActionKey(action) != SDL_SCANCODE_UNKNOWN) {
        return false;
    }
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) CarryOut(action, loop);
    return true;
}

// After the replay's program ended: its last picture until the window closes.
bool HandleEndedReplayEvent(const SDL_Event& event, EventLoop* loop) {
    if (event.type == SDL_QUIT) return false;
    if (HandleWindowKey(event, loop)) return true;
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
    CloseBindingsScreen(loop);  // the program must run to end
    loop->quit_requested = true;
    loop->quit_deadline = SDL_GetTicks64() + kQuitGraceMs;
    // The window goes at once; the program's save and farewell happen out of sight.
    HideDisplay();
    SetAudioMuted(true);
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
        return !loop->quit_requested && HandleEndedReplayEvent(event, loop);
    }
    if (event.type == g_ended_event || g_program_ended) return false;
    if (event.type == g_file_problem_event) {
        ShowTitle(loop);
        return true;
    }
    if (HandleBindingsScreen(event, loop)) return true;
    if (loop->viewer && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) {
        if (HandleWindowKey(event, loop)) return true;
        if (!HandleReplayKey(event.key, loop->viewer)) RequestQuit(loop);
        ShowTitle(loop);
        return true;
    }
    if (event.type == g_redraw_event) {
        RedrawRequestTaken();
        UpdateDisplay();
        return true;
    }
    CarryOut(loop->keyboard.Handle(event), loop);
    CarryOut(loop->gamepad.Handle(event), loop);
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

// How long the loop may sleep: until the text cursor blinks, a passing note leaves the title
// or the grace period for quitting ends, or (-1) until the next event.
int WaitTimeout(EventLoop* loop) {
    const Uint64 now = SDL_GetTicks64();
    int64_t timeout = MillisecondsToCursorBlink();
    if (timeout == 0) {
        UpdateDisplay();
        timeout = MillisecondsToCursorBlink();
    }
    if (!loop->passing_note.empty()) {
        if (now >= loop->passing_until) ShowTitle(loop);
        const int64_t left =
            now >= loop->passing_until ? 0 : static_cast<int64_t>(loop->passing_until - now);
        if (!loop->passing_note.empty() && (timeout < 0 || left < timeout)) timeout = left;
    }
    if (loop->quit_requested) {
        if (now >= loop->quit_deadline) AbandonProgram();
        const int64_t left = static_cast<int64_t>(loop->quit_deadline - now);
        if (timeout < 0 || left < timeout) timeout = left;
    }
    return static_cast<int>(timeout);
}

// Runs the window's events until the program ends; returns the volume it ended with.
int RunEventLoop(ReplayViewer* viewer, const WindowComforts& comforts, int volume) {
    EventLoop loop(comforts);
    loop.viewer = viewer;
    loop.volume = volume;
    if (viewer) UpdateReplaySound(*viewer);
    ShowTitle(&loop);
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) {
            loop.keyboard.Flush();
            if (SDL_WaitEventTimeout(&event, WaitTimeout(&loop)) == 0) continue;
        }
        if (!HandleEvent(event, &loop)) return loop.volume;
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
                  ReplayViewer* viewer, const WindowComforts& comforts) {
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
    // From the first sound on: the volume, and a replay's sound as its viewer starts.
    SetAudioVolume(window.volume);
    if (viewer) UpdateReplaySound(*viewer);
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
    const int volume = RunEventLoop(viewer, comforts, window.volume);
    if (shown != nullptr) {
        *shown = ShownWindowSettings();
        shown->volume = volume;
    }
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

void PostTitleNote(const std::string& note) {
    {
        std::lock_guard<std::mutex> lock(g_file_problem_mutex);
        g_file_problem = note;
    }
    if (g_file_problem_event == 0) return;
    SDL_Event event = {};
    event.type = g_file_problem_event;
    SDL_PushEvent(&event);
}

// SPDX-License-Identifier: GPL-2.0-or-later
// bench_key_latency: key press to changed pixel in a window of the X server on DISPLAY.
//   bench_key_latency NAME X Y W H TRIALS
// Finds the top-level window called NAME, then, TRIALS times, presses a key through the XTest
// extension and reads the window's rectangle (X, Y, W, H) back until any pixel of it has
// changed. The keys alternate between a letter and Backspace, so a text field that the
// rectangle covers gains and loses a character. Prints the median, the fastest and the slowest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr double kGiveUpMs = 1000;
constexpr auto kPause = std::chrono::milliseconds(250);

double NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

Window FindWindow(Display* display, Window window, const char* name) {
    char* title = nullptr;
    if (XFetchName(display, window, &title) && title != nullptr) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return window;
    }
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = FindWindow(display, children[i], name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<unsigned long> Grab(Display* display, Window window, int x, int y, unsigned w,
                                unsigned h) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(size_t{w} * h);
    for (int row = 0; row < static_cast<int>(h); ++row) {
        for (int column = 0; column < static_cast<int>(w); ++column) {
            pixels.push_back(XGetPixel(image, column, row));
        }
    }
    XDestroyImage(image);
    return pixels;
}

void Tap(Display* display, KeyCode code, bool press) {
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_key_latency NAME X Y W H TRIALS\n");
        return 2;
    }
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const auto w = static_cast<unsigned>(std::atoi(argv[4]));
    const auto h = static_cast<unsigned>(std::atoi(argv[5]));
    const int trials = std::atoi(argv[6]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Window window = FindWindow(display, DefaultRootWindow(display), argv[1]);
    if (window == 0) {
        std::fprintf(stderr, "no window called %s\n", argv[1]);
        return 1;
    }
    const KeyCode keys[2] = {XKeysymToKeycode(display, XK_a),
                             XKeysymToKeycode(display, XK_BackSpace)};
    std::vector<double> delays;
    for (int i = 0; i < trials; ++i) {
        const std::vector<unsigned long> before = Grab(display, window, x, y, w, h);
        const KeyCode key = keys[i % 2];
        const double start = NowMs();
        Tap(display, key, true);
        double delay = -1;
        while (NowMs() - start < kGiveUpMs) {
            if (Grab(display, window, x, y, w, h) != before) {
                delay = NowMs() - start;
                break;
            }
        }
        Tap(display, key, false);
        if (delay >= 0) delays.push_back(delay);
        std::this_thread::sleep_for(kPause);
    }
    XCloseDisplay(display);
    if (delays.empty()) {
        std::printf("key press to changed pixel: no change seen\n");
        return 1;
    }
    std::sort(delays.begin(), delays.end());
    std::printf(
        "key press to changed pixel: %.1f ms median (fastest %.1f, slowest %.1f, %zu of "
        "%d presses seen)\n",
        delays[delays.size() / 2], delays.front(), delays.back(), delays.size(), trials);
    return 0;
}

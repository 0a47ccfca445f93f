// The mouse driver on interrupt 33h and the pointing device under it. Pointer input from the
// host is queued and taken over on the CPU thread when the machine advances; a watched event
// raises IRQ 12 (through the second interrupt controller, vector 74h), whose handler in the
// driver calls the program's event handler. Coordinates are mode 13h's: the horizontal unit
// is half a pixel, the vertical one a pixel.
#include "platform/pc/mouse_driver.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/pc/cpu.h"
#include "platform/pc/host_api/host_io.h"
#include "platform/pc/host_api/machine_config.h"
#include "platform/pc/ports.h"
#include "platform/pc/private/devices.h"
#include "platform/pc/private/mouse_state.h"

namespace {

// Turns host pointer input into driver state and, for watched changes, into calls to the program's
// handler. Everything lives in `g_driver`: MouseTakeInput updates the position or buttons, Report
// copies that state into a queue, and IRQ 12 runs DriverInterrupt, which empties it. The MouseXxx
// functions that the program calls first pass a yield point and then read or change the same
// state; without an installed mouse they change nothing. FillPointerSnapshot hands the display its
// view of the pointer.
constexpr uint8_t kMouseIrq = 12;
// IRQs 8 to 15 start at vector 70h, so IRQ 12 gets 0x70 + 12 - 8 = 0x74.
constexpr uint8_t kMouseVector = 0x70 + kMouseIrq - 8;
constexpr uint16_t kMasterPicCommand = 0x20;
constexpr uint16_t kSlavePicCommand = 0xA0;
constexpr uint8_t kEndOfInterrupt = 0x20;

constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonCount = 2;
constexpr uint16_t kDriverWidth = 640;
constexpr uint16_t kScreenHeight = 200;
// One below visible, so a single MouseShowPointer after a reset brings the pointer up.
constexpr int16_t kHiddenAfterReset = -1;

constexpr uint16_t kEventMoved = 0x01;
// Per button: the pressed condition bit; the released one is the next bit up.
constexpr uint16_t kEventPressed[kButtonCount] = {0x02, 0x08};

constexpr uint8_t kPendingEvents = 16;

// The usual arrow of the driver until the program defines its own.
constexpr uint16_t kDefaultMasks[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
    0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
    0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

struct InputEvent {
    bool is_button;
    int a;  // motion: x; button: which
    int b;  // motion: y; button: pressed
};

// The state is copied when the event happens, so the handler sees the buttons and position of that
// moment even if more input follows before the interrupt.
struct PendingEvent {
    uint16_t condition, buttons, x, y;
};

struct Driver {
    bool installed;
    int16_t show_count;  // the pointer is visible at 0
    uint16_t x, y;
    uint16_t min_x, max_x, min_y, max_y;
    // Bit n is set while button n is held.
    uint16_t buttons;
    int16_t hot_x, hot_y;
    uint16_t masks[32];
    uint16_t handler_mask;
    MouseEventHandlerFunction handler;
    PendingEvent pending[kPendingEvents];
    uint8_t pending_count;
};

// CPU thread.
Driver driver;

// Host threads to the CPU thread.
std::mutex input_mutex;
std::vector<InputEvent> input;
std::atomic<bool> input_waiting{false};

// Takes an int so that a doubled or negative host coordinate is compared before it is narrowed: x
// = 400 arrives as 800 and becomes 639 under the default range. Needs low <= high.
uint16_t Clamp(int value, uint16_t low, uint16_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<uint16_t>(value);
}

void ClampPosition() {
    driver.x = Clamp(driver.x, driver.min_x, driver.max_x);
    driver.y = Clamp(driver.y, driver.min_y, driver.max_y);
}

void ResetDriver() {
    driver.show_count = kHiddenAfterReset;
    driver.min_x = 0;
    driver.max_x = kDriverWidth - 1;
    driver.min_y = 0;
    driver.max_y = kScreenHeight - 1;
    driver.x = kDriverWidth / 2;
    driver.y = kScreenHeight / 2;
    driver.hot_x = 0;
    driver.hot_y = 0;
    for (int i = 0; i < 32; ++i) driver.masks[i] = kDefaultMasks[i];
    driver.handler_mask = 0;
    driver.handler = nullptr;
    driver.pending_count = 0;
}

// Queues an event for the driver's interrupt when the program watches it.
void Report(uint16_t condition) {
    if (!driver.handler || !(condition & driver.handler_mask)) return;
    if (driver.pending_count == kPendingEvents) {
        for (uint8_t i = 1; i < kPendingEvents; ++i) driver.pending[i - 1] = driver.pending[i];
        --driver.pending_count;
    }
    driver.pending[driver.pending_count++] = {condition, driver.buttons, driver.x, driver.y};
}

void TakeMotion(int x, int y) {
    uint16_t old_x = driver.x, old_y = driver.y;
    driver.x = Clamp(x * 2, driver.min_x, driver.max_x);
    driver.y = Clamp(y, driver.min_y, driver.max_y);
    if (driver.x != old_x || driver.y != old_y) Report(kEventMoved);
}

void TakeButton(int button, bool pressed) {
    if (button < 0 || button >= kButtonCount) return;
    uint16_t bit = static_cast<uint16_t>(1 << button);
    if (((driver.buttons & bit) != 0) == pressed) return;
    driver.buttons = static_cast<uint16_t>(pressed ? driver.buttons | bit : driver.buttons & ~bit);
    Report(pressed ? kEventPressed[button] : static_cast<uint16_t>(kEventPressed[button] << 1));
}

void Post(InputEvent event) {
    std::lock_guard<std::mutex> lock(input_mutex);
    input.push_back(event);
    input_waiting = true;
}

// The driver's IRQ 12 handler: acknowledges both interrupt controllers, then calls the
// program's handler for each watched event in order.
void DriverInterrupt() {
    PortOut(kSlavePicCommand, kEndOfInterrupt);
    PortOut(kMasterPicCommand, kEndOfInterrupt);
    for (uint8_t i = 0; i < driver.pending_count; ++i) {
        PendingEvent e = driver.pending[i];
        uint16_t watched = e.condition & driver.handler_mask;
        if (driver.handler && watched) driver.handler(watched, e.buttons, e.x, e.y);
    }
    driver.pending_count = 0;
}

void Advance(MachineTime) {
    if (!input_waiting) return;
    std::vector<InputEvent> taken;
    {
        std::lock_guard<std::mutex> lock(input_mutex);
        taken.swap(input);
        input_waiting = false;
    }
    if (!driver.installed) return;
    for (const InputEvent& e : taken) {
        if (e.is_button) {
            TakeButton(e.a, e.b != 0);
        } else {
            TakeMotion(e.a, e.b);
        }
    }
    DisplayChanged();
    if (driver.pending_count > 0) RaiseIrq(kMouseIrq);
}

void Reset() {
    {
        std::lock_guard<std::mutex> lock(input_mutex);
        input.clear();
        input_waiting = false;
    }
    driver = Driver{};
    driver.installed = Config().has_mouse;
    ResetDriver();
    WriteVectorTable(kMouseVector, DriverInterrupt);
    DisplayChanged();
}

MachineTime NextEvent() {
    return input_waiting ? Now() : kNever;
}

}  // namespace

extern const Device MouseDevice = {"mouse", Reset, Advance, NextEvent};

void FillPointerSnapshot(DisplaySnapshot* snapshot) {
    snapshot->pointer_visible = driver.installed && driver.show_count == 0;
    snapshot->pointer_x = static_cast<int16_t>(driver.x / 2);
    snapshot->pointer_y = static_cast<int16_t>(driver.y);
    snapshot->pointer_hot_x = driver.hot_x;
    snapshot->pointer_hot_y = driver.hot_y;
    for (int i = 0; i < 32; ++i) snapshot->pointer_masks[i] = driver.masks[i];
}

void PostPointerMotion(int x, int y) {
    Post({false, x, y});
}
void PostPointerButton(int button, bool pressed) {
    Post({true, button, pressed ? 1 : 0});
}

uint16_t MouseReset(uint16_t* buttons) {
    YieldPoint();
    if (!driver.installed) return 0;
    ResetDriver();
    DisplayChanged();
    if (buttons) *buttons = kButtonCount;
    return kInstalled;
}

void MouseShowPointer() {
    YieldPoint();
    if (!driver.installed || driver.show_count >= 0) return;
    ++driver.show_count;
    DisplayChanged();
}

void MouseHidePointer() {
    YieldPoint();
    if (!driver.installed || driver.show_count == INT16_MIN) return;
    --driver.show_count;
    DisplayChanged();
}

void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y) {
    YieldPoint();
    bool on = driver.installed;
    if (buttons) *buttons = on ? driver.buttons : 0;
    if (x) *x = on ? driver.x : 0;
    if (y) *y = on ? driver.y : 0;
}

void MouseSetHorizontalRange(uint16_t min, uint16_t max) {
    YieldPoint();
    if (!driver.installed) return;
    driver.min_x = min < max ? min : max;
    driver.max_x = min < max ? max : min;
    ClampPosition();
    DisplayChanged();
}

void MouseSetVerticalRange(uint16_t min, uint16_t max) {
    YieldPoint();
    if (!driver.installed) return;
    driver.min_y = min < max ? min : max;
    driver.max_y = min < max ? max : min;
    ClampPosition();
    DisplayChanged();
}

void MouseSetGraphicsPointer(int16_t hot_x, int16_t hot_y, const uint16_t* masks) {
    YieldPoint();
    if (!driver.installed || !masks) return;
    driver.hot_x = hot_x;
    driver.hot_y = hot_y;
    for (int i = 0; i < 32; ++i) driver.masks[i] = masks[i];
    DisplayChanged();
}

void MouseSetEventHandler(uint16_t mask, MouseEventHandlerFunction handler) {
    YieldPoint();
    if (!driver.installed) return;
    driver.handler_mask = mask;
    driver.handler = handler;
}

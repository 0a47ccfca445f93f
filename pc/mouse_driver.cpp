// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver on interrupt 33h and the pointing device under it. Pointer input from the
// host comes in at the machine's yield points; a watched event raises IRQ 12 (through the
// second interrupt controller, vector 74h), whose handler in the driver calls the program's
// event handler. Coordinates are mode 13h's: the horizontal unit
// is half a pixel, the vertical one a pixel.
#include "pc/mouse_driver.h"

#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/ports.h"
#include "pc/private/devices.h"
#include "pc/private/input_devices.h"
#include "pc/private/mouse_state.h"

namespace {

constexpr uint8_t kMouseIrq = 12;
// The second controller's lines start at IRQ 8 and vector 70h, so IRQ 12 gives 70h + 12 - 8 = 74h.
constexpr uint8_t kMouseVector = 0x70 + kMouseIrq - 8;
constexpr uint16_t kMasterPicCommand = 0x20;
constexpr uint16_t kSlavePicCommand = 0xA0;
constexpr uint8_t kEndOfInterrupt = 0x20;

constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonCount = 2;
constexpr uint16_t kDriverWidth = 640;
constexpr uint16_t kScreenHeight = 200;
// One MouseShowPointer call after a reset brings the count from -1 to 0 and makes the pointer
// visible.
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

// Buttons and position are captured when the event is queued, so the program's handler gets the
// state of that moment even if the mouse has moved on before the interrupt runs.
struct PendingEvent {
    uint16_t condition, buttons, x, y;
};

struct Driver {
    bool installed;
    int16_t show_count;  // the pointer is visible at 0
    uint16_t x, y;
    uint16_t min_x, max_x, min_y, max_y;
    uint16_t buttons;
    int16_t hot_x, hot_y;
    uint16_t masks[32];
    uint16_t handler_mask;
    MouseEventHandlerFunction handler;
    PendingEvent pending[kPendingEvents];
    uint8_t pending_count;
};

// CPU thread.
Driver g_driver;

// Takes an int so that a doubled or negative host coordinate is compared before it is narrowed to
// 16 bits. `low` must not exceed `high`; the range setters order their bounds for this.
uint16_t Clamp(int value, uint16_t low, uint16_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<uint16_t>(value);
}

// Pulls the position inside a range that has just changed. No motion event is reported for it.
void ClampPosition() {
    g_driver.x = Clamp(g_driver.x, g_driver.min_x, g_driver.max_x);
    g_driver.y = Clamp(g_driver.y, g_driver.min_y, g_driver.max_y);
}

// Leaves `installed` and `buttons` alone: a button held across MouseReset stays recorded, so its
// release is still seen as a change in TakeButton.
void ResetDriver() {
    g_driver.show_count = kHiddenAfterReset;
    g_driver.min_x = 0;
    g_driver.max_x = kDriverWidth - 1;
    g_driver.min_y = 0;
    g_driver.max_y = kScreenHeight - 1;
    g_driver.x = kDriverWidth / 2;
    g_driver.y = kScreenHeight / 2;
    g_driver.hot_x = 0;
    g_driver.hot_y = 0;
    for (int i = 0; i < 32; ++i) g_driver.masks[i] = kDefaultMasks[i];
    g_driver.handler_mask = 0;
    g_driver.handler = nullptr;
    g_driver.pending_count = 0;
}

// Queues an event for the driver's interrupt when the program watches it.
void Report(uint16_t condition) {
    if (!g_driver.handler || !(condition & g_driver.handler_mask)) return;
    // When the queue is full the oldest event is dropped: the other 15 move down and the new one
    // takes the last slot, so order is kept.
    if (g_driver.pending_count == kPendingEvents) {
        for (uint8_t i = 1; i < kPendingEvents; ++i) g_driver.pending[i - 1] = g_driver.pending[i];
        --g_driver.pending_count;
    }
    g_driver.pending[g_driver.pending_count++] = {condition, g_driver.buttons, g_driver.x,
                                                  g_driver.y};
}

void TakeMotion(int x, int y) {
    uint16_t old_x = g_driver.x, old_y = g_driver.y;
    // Host pixels become half-pixel units before clamping: with the default range, 100 gives 200,
    // and 400 gives 800, held at 639.
    g_driver.x = Clamp(x * 2, g_driver.min_x, g_driver.max_x);
    g_driver.y = Clamp(y, g_driver.min_y, g_driver.max_y);
    // Compared after clamping, so pushing against the edge of the range reports nothing.
    if (g_driver.x != old_x || g_driver.y != old_y) Report(kEventMoved);
}

void TakeButton(int button, bool pressed) {
    if (button < 0 || button >= kButtonCount) return;
    uint16_t bit = static_cast<uint16_t>(1 << button);
    // A press of a button already down, or a release of one already up, is ignored.
    if (((g_driver.buttons & bit) != 0) == pressed) return;
    g_driver.buttons =
        static_cast<uint16_t>(pressed ? g_driver.buttons | bit : g_driver.buttons & ~bit);
    // Reported after `buttons` is updated, so the event carries the new state. For button 1 a
    // press is 0x08 and a release 0x10.
    Report(pressed ? kEventPressed[button] : static_cast<uint16_t>(kEventPressed[button] << 1));
}

// The driver's IRQ 12 handler: acknowledges both interrupt controllers, then calls the
// program's handler for each watched event in order.
void DriverInterrupt() {
    // Both acknowledgements go out before the program's handler is called, so the controllers do
    // not hold IRQ 12 in service while it runs.
    PortOut(kSlavePicCommand, kEndOfInterrupt);
    PortOut(kMasterPicCommand, kEndOfInterrupt);
    for (uint8_t i = 0; i < g_driver.pending_count; ++i) {
        // Copied out because the handler may call back into the driver and change the queue;
        // MouseReset, for one, sets the count to 0, which ends this loop.
        PendingEvent e = g_driver.pending[i];
        // The mask is tested again because the program may have changed it since the event was
        // queued. The handler sees only the condition bits it watches.
        uint16_t watched = e.condition & g_driver.handler_mask;
        if (g_driver.handler && watched) g_driver.handler(watched, e.buttons, e.x, e.y);
    }
    g_driver.pending_count = 0;
}

void Reset() {
    // Clears the button state too, which ResetDriver does not. It has to come before `installed`
    // is set.
    g_driver = Driver{};
    g_driver.installed = Config().has_mouse;
    ResetDriver();
    WriteVectorTable(kMouseVector, DriverInterrupt);
    DisplayChanged();
}

}  // namespace

// With neither an advance nor a next event, RunProgram leaves this device out of its timed list;
// the mouse acts only on input and on the program's calls.
extern const Device MouseDevice = {"mouse_driver", Reset, nullptr, nullptr};

void FillPointerSnapshot(DisplaySnapshot* snapshot) {
    snapshot->pointer_visible = g_driver.installed && g_driver.show_count == 0;
    // Back from half-pixel units to screen pixels: 639 becomes 319.
    snapshot->pointer_x = static_cast<int16_t>(g_driver.x / 2);
    snapshot->pointer_y = static_cast<int16_t>(g_driver.y);
    snapshot->pointer_hot_x = g_driver.hot_x;
    snapshot->pointer_hot_y = g_driver.hot_y;
    for (int i = 0; i < 32; ++i) snapshot->pointer_masks[i] = g_driver.masks[i];
}

void MouseTakeInput(const InputEvent& event) {
    if (!g_driver.installed) return;
    if (event.kind == InputKind::kPointerMotion) {
        TakeMotion(event.x, event.y);
    } else if (event.kind == InputKind::kPointerButton) {
        TakeButton(event.button, event.pressed);
    } else {
        return;
    }
    DisplayChanged();
    // Tests the whole queue, not just this event, so the interrupt is requested again while
    // earlier events still wait.
    if (g_driver.pending_count > 0) RaiseIrq(kMouseIrq);
}

// Returns 0 without a mouse and leaves `*buttons` untouched; otherwise returns FFFFh and the
// number of buttons.
uint16_t MouseReset(uint16_t* buttons) {
    YieldPoint();
    if (!g_driver.installed) return 0;
    ResetDriver();
    DisplayChanged();
    if (buttons) *buttons = kButtonCount;
    return kInstalled;
}

void MouseShowPointer() {
    YieldPoint();
    // The count stops at 0, so surplus calls to show are not saved up, while each hide needs its
    // own show: after two hides from 0, two shows are needed.
    if (!g_driver.installed || g_driver.show_count >= 0) return;
    ++g_driver.show_count;
    DisplayChanged();
}

void MouseHidePointer() {
    YieldPoint();
    // Stops at the lowest value, where another decrement would wrap to a positive count.
    if (!g_driver.installed || g_driver.show_count == INT16_MIN) return;
    --g_driver.show_count;
    DisplayChanged();
}

// Yields first, so a program polling in a loop lets host input in. Each pointer may be null, and
// without a mouse all results are 0.
void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y) {
    YieldPoint();
    bool on = g_driver.installed;
    if (buttons) *buttons = on ? g_driver.buttons : 0;
    if (x) *x = on ? g_driver.x : 0;
    if (y) *y = on ? g_driver.y : 0;
}

void MouseSetHorizontalRange(uint16_t min, uint16_t max) {
    YieldPoint();
    if (!g_driver.installed) return;
    // The bounds may come in either order: 600 and 40 give the range 40 to 600.
    g_driver.min_x = min < max ? min : max;
    g_driver.max_x = min < max ? max : min;
    ClampPosition();
    DisplayChanged();
}

void MouseSetVerticalRange(uint16_t min, uint16_t max) {
    YieldPoint();
    if (!g_driver.installed) return;
    g_driver.min_y = min < max ? min : max;
    g_driver.max_y = min < max ? max : min;
    ClampPosition();
    DisplayChanged();
}

void MouseSetGraphicsPointer(int16_t hot_x, int16_t hot_y, const uint16_t* masks) {
    YieldPoint();
    // A null `masks` drops the whole call, hot spot included; otherwise it must point to 32 words,
    // which are copied.
    if (!g_driver.installed || !masks) return;
    g_driver.hot_x = hot_x;
    g_driver.hot_y = hot_y;
    for (int i = 0; i < 32; ++i) g_driver.masks[i] = masks[i];
    DisplayChanged();
}

void MouseSetEventHandler(uint16_t mask, MouseEventHandlerFunction handler) {
    YieldPoint();
    if (!g_driver.installed) return;
    // Events already queued are judged by the new mask and go to the new handler. A null handler
    // stops further queueing.
    g_driver.handler_mask = mask;
    g_driver.handler = handler;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard and its controller: set-1 scan codes from the host, one byte per IRQ 1 in
// port 60h, acknowledged through bit 7 of port 61h. The keyboard makes its own typematic
// repeat (the host's repeats are dropped): 500 ms after the last key pressed, its make code
// again 10.9 times a second until it is released.
//
// Closing the window (PostQuit) ends the program through its own shutdown: from then on the
// keyboard types Esc (make and break) every 150 ms. Every screen of the program leaves on
// Esc (a game quits, the menu quits and saves the high-score file), so the program ends as if
// the player had walked out of it, and nothing is lost.
#include "pc/private/keyboard_controller.h"

#include "pc/private/devices.h"
#include "pc/private/input_devices.h"

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kEscScanCode = 0x01;
constexpr uint8_t kEscCharacter = 0x1B;
constexpr uint8_t kAcknowledgeBit = 0x80;
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusIdle = 0x1C;
constexpr MachineTime kTypematicDelay = MillisecondsToMachineTime(500);
constexpr MachineTime kTypematicPeriod = kPitClock * 10 / 109;  // 10.9 a second
constexpr MachineTime kQuitEscPeriod = MillisecondsToMachineTime(150);
constexpr MachineTime kByteTime = MillisecondsToMachineTime(1);  // serial transfer of a byte
constexpr size_t kQueueSize = 64;

// --- CPU side --------------------------------------------------------------------------------

struct QueuedByte {
    uint8_t code;
    uint8_t character;
};

QueuedByte g_queue[kQueueSize];
size_t g_queue_head = 0;
size_t g_queue_count = 0;

uint8_t g_data = 0;
uint8_t g_data_character = 0;
bool g_output_full = false;
MachineTime g_next_send = 0;
uint8_t g_port61 = 0;

bool g_held[256];  // index: scan code | 80h for extended keys
bool g_repeating = false;
InputEvent g_repeat_key;
MachineTime g_next_repeat = kNever;
bool g_quitting = false;
MachineTime g_next_quit_esc = kNever;

void Enqueue(uint8_t code, uint8_t character) {
    if (g_queue_count == kQueueSize) {
        return;  // the keyboard's buffer overflows: the byte is lost
    }
    g_queue[(g_queue_head + g_queue_count) % kQueueSize] = {code, character};
    ++g_queue_count;
}

void EnqueueKey(uint8_t scan_code, bool extended, bool pressed, uint8_t character) {
    if (extended) {
        Enqueue(kExtendedPrefix, 0);
    }
    Enqueue(pressed ? scan_code : static_cast<uint8_t>(scan_code | kBreakBit),
            pressed ? character : 0);
}

uint8_t HeldIndex(uint8_t scan_code, bool extended) {
    return static_cast<uint8_t>((scan_code & 0x7F) | (extended ? 0x80 : 0));
}

void Press(const InputEvent& key, MachineTime now) {
    uint8_t index = HeldIndex(key.scan_code, key.extended);
    if (g_held[index]) {
        return;  // a repeat of the host's own: the keyboard makes its own
    }
    g_held[index] = true;
    EnqueueKey(key.scan_code & 0x7F, key.extended, true, key.character);
    g_repeating = true;
    g_repeat_key = key;
    g_next_repeat = now + kTypematicDelay;
}

void Release(uint8_t scan_code, bool extended) {
    uint8_t index = HeldIndex(scan_code, extended);
    if (!g_held[index]) {
        return;
    }
    g_held[index] = false;
    EnqueueKey(scan_code & 0x7F, extended, false, 0);
    if (g_repeating && HeldIndex(g_repeat_key.scan_code, g_repeat_key.extended) == index) {
        g_repeating = false;
        g_next_repeat = kNever;
    }
}

void ReleaseAll() {
    for (int index = 0; index < 256; ++index) {
        if (g_held[index]) {
            Release(static_cast<uint8_t>(index & 0x7F), (index & 0x80) != 0);
        }
    }
}

uint8_t ReadPort(uint16_t port) {
    switch (port) {
        case 0x60:
            if (g_output_full) {
                g_output_full = false;
                g_next_send = Now() + kByteTime;
                DeviceEventsChanged();
            }
            return g_data;
        case 0x61:
            return g_port61;
        case 0x64:
            return static_cast<uint8_t>(kStatusIdle | (g_output_full ? kStatusOutputFull : 0));
        default:
            return 0xFF;
    }
}

void WritePort(uint16_t port, uint8_t value) {
    DeviceEventsChanged();
    if (port != 0x61) {
        return;
    }
    if ((value & kAcknowledgeBit) && g_output_full) {
        g_output_full = false;
        g_next_send = Now() + kByteTime;
    }
    g_port61 = value;
}

void Reset() {
    g_queue_head = 0;
    g_queue_count = 0;
    g_data = 0;
    g_data_character = 0;
    g_output_full = false;
    g_next_send = 0;
    g_port61 = 0;
    for (bool& held : g_held) {
        held = false;
    }
    g_repeating = false;
    g_next_repeat = kNever;
    g_quitting = false;
    g_next_quit_esc = kNever;
    MapPorts(0x60, 0x60, ReadPort, WritePort);
    MapPorts(0x61, 0x61, ReadPort, WritePort);
    MapPorts(0x64, 0x64, ReadPort, WritePort);
}

void Advance(MachineTime now) {
    while (g_repeating && g_next_repeat <= now) {
        EnqueueKey(g_repeat_key.scan_code & 0x7F, g_repeat_key.extended, true,
                   g_repeat_key.character);
        g_next_repeat += kTypematicPeriod;
    }
    while (g_quitting && g_next_quit_esc <= now) {
        EnqueueKey(kEscScanCode, false, true, kEscCharacter);
        EnqueueKey(kEscScanCode, false, false, 0);
        g_next_quit_esc += kQuitEscPeriod;
    }
    if (!g_output_full && g_queue_count > 0 && g_next_send <= now) {
        g_data = g_queue[g_queue_head].code;
        g_data_character = g_queue[g_queue_head].character;
        g_queue_head = (g_queue_head + 1) % kQueueSize;
        --g_queue_count;
        g_output_full = true;
        RaiseIrq(1);
    }
}

MachineTime NextEvent() {
    MachineTime next = kNever;
    if (!g_output_full && g_queue_count > 0) {
        next = g_next_send;
    }
    if (g_next_repeat < next) {
        next = g_next_repeat;
    }
    if (g_next_quit_esc < next) {
        next = g_next_quit_esc;
    }
    return next;
}

}  // namespace

extern const Device KeyboardControllerDevice = {"keyboard_controller", Reset, Advance, NextEvent};

uint8_t KeyboardDataCharacter() {
    return g_data_character;
}

void KeyboardTakeInput(const InputEvent& event, MachineTime now) {
    DeviceEventsChanged();
    switch (event.kind) {
        case InputKind::kKey:
            if (event.pressed) {
                Press(event, now);
            } else {
                Release(event.scan_code, event.extended);
            }
            break;
        case InputKind::kReleaseAllKeys:
            ReleaseAll();
            break;
        case InputKind::kQuit:
            if (!g_quitting) {
                g_quitting = true;
                g_next_quit_esc = now;
            }
            break;
        default:
            break;
    }
}

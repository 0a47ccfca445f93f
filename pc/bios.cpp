// SPDX-License-Identifier: GPL-2.0-or-later
// The PC BIOS: its data area (video mode, cursor, tick count, shift flags), the timer and
// keyboard interrupt handlers on vectors 8 and 9, the keyboard buffer behind interrupt 16h,
// the video services of interrupt 10h, the real-time clock and the reset entry.
#include "pc/bios.h"

#include <cstring>

#include "pc/cpu.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/private/devices.h"
#include "pc/private/keyboard_controller.h"
#include "pc/private/machine_internal.h"
#include "pc/private/vga.h"

namespace {

// The BIOS data area.
constexpr uint32_t kEquipmentAddress = 0x410;
constexpr uint32_t kShiftFlagsAddress = 0x417;
constexpr uint32_t kVideoModeAddress = 0x449;
constexpr uint32_t kColumnsAddress = 0x44A;
constexpr uint32_t kCursorAddress = 0x450;  // column, row of page 0
constexpr uint32_t kCrtcPortAddress = 0x463;
constexpr uint32_t kTickCountAddress = 0x46C;
constexpr uint32_t kMidnightFlagAddress = 0x470;

constexpr uint16_t kEquipmentColour80 = 0x0020;
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint32_t kSecondsPerDay = 86400;

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kUserTickVector = 0x1C;
constexpr uint8_t kSlaveVectorBase = 0x70;

constexpr uint8_t kTextMode = 0x03;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr uint8_t kTextAttribute = 0x07;
constexpr uint32_t kFrameBufferClearBytes = 0x10000;
constexpr uint32_t kTextPageClearCells = 0x4000;

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanLeftShift = 0x2A;
constexpr uint8_t kScanRightShift = 0x36;
constexpr uint8_t kScanAlt = 0x38;
constexpr uint8_t kScanCapsLock = 0x3A;
constexpr uint8_t kScanNumLock = 0x45;
constexpr uint8_t kScanScrollLock = 0x46;
constexpr uint8_t kScanDel = 0x53;

constexpr int kKeyBufferSize = 16;

uint16_t g_key_buffer[kKeyBufferSize];
int g_key_head = 0;
int g_key_count = 0;
bool g_extended_prefix = false;
MachineTime g_clock_start = 0;
uint32_t g_clock_seconds_at_start = 0;

uint8_t ReadByte(uint32_t address) {
    return *PhysicalPointer(address);
}
void WriteByte(uint32_t address, uint8_t value) {
    *PhysicalPointer(address) = value;
}
uint16_t ReadWord(uint32_t address) {
    return static_cast<uint16_t>(ReadByte(address) | (ReadByte(address + 1) << 8));
}
void WriteWord(uint32_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte(address + 1, static_cast<uint8_t>(value >> 8));
}
uint32_t ReadDword(uint32_t address) {
    return ReadWord(address) | (uint32_t{ReadWord(address + 2)} << 16);
}
void WriteDword(uint32_t address, uint32_t value) {
    WriteWord(address, static_cast<uint16_t>(value));
    WriteWord(address + 2, static_cast<uint16_t>(value >> 16));
}

void EndOfMasterInterrupt() {
    PortOut(0x20, 0x20);
}

// Interrupt 1Ch: the user timer hook, called on every tick; empty until a program sets it.
void UserTickInterrupt() {}

// Interrupt 8: advance the tick count (wrapping at midnight), call interrupt 1Ch, end of
// interrupt.
void TimerInterrupt() {
    uint32_t ticks = ReadDword(kTickCountAddress) + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        WriteByte(kMidnightFlagAddress, 1);
    }
    WriteDword(kTickCountAddress, ticks);
    InterruptHandler user_tick = ReadVectorTable(kUserTickVector);
    if (user_tick) {
        user_tick();
    }
    EndOfMasterInterrupt();
}

bool IsShiftKey(uint8_t scan_code) {
    return scan_code == kScanCtrl || scan_code == kScanAlt || scan_code == kScanLeftShift ||
           scan_code == kScanRightShift || scan_code == kScanCapsLock ||
           scan_code == kScanNumLock || scan_code == kScanScrollLock;
}

void UpdateShiftFlags(uint8_t scan_code, bool extended, bool pressed) {
    uint8_t bit = 0;
    if (scan_code == kScanCtrl) {
        bit = kShiftCtrl;
    } else if (scan_code == kScanAlt) {
        bit = kShiftAlt;
    } else if (!extended && scan_code == kScanLeftShift) {
        bit = kShiftLeft;
    } else if (!extended && scan_code == kScanRightShift) {
        bit = kShiftRight;
    }
    uint8_t flags = ReadByte(kShiftFlagsAddress);
    flags = pressed ? (flags | bit) : (flags & static_cast<uint8_t>(~bit));
    WriteByte(kShiftFlagsAddress, flags);
}

// The characters of the keys that have one whatever the host's text input says.
uint8_t FixedCharacter(uint8_t scan_code) {
    switch (scan_code) {
        case 0x01:
            return 0x1B;  // Esc
        case 0x0E:
            return 0x08;  // Backspace
        case 0x0F:
            return 0x09;  // Tab
        case 0x1C:
            return 0x0D;  // Enter (and keypad Enter)
        default:
            return 0;
    }
}

// The letter of a letter key as the BIOS's own table has it (the US layout), or 0.
struct LetterRow {
    uint8_t first_scan_code;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};

uint8_t LetterOfKey(uint8_t scan_code) {
    for (const LetterRow& row : kLetterRows) {
        const size_t length = std::strlen(row.letters);
        if (scan_code >= row.first_scan_code && scan_code < row.first_scan_code + length) {
            return static_cast<uint8_t>(row.letters[scan_code - row.first_scan_code]);
        }
    }
    return 0;
}

// Ctrl with a letter gives the letter's control code, 01h for A to 1Ah for Z. The letter is the
// one the host's text gave for the key where it gave one (the host's layout), else the one of
// the BIOS's table.
uint8_t ControlCharacter(uint8_t scan_code, uint8_t host_character) {
    uint8_t letter = host_character;
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<uint8_t>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') letter = LetterOfKey(scan_code);
    return letter == 0 ? 0 : static_cast<uint8_t>(letter - 'a' + 1);
}

void StoreKey(uint16_t key) {
    if (g_key_count == kKeyBufferSize) {
        return;  // the buffer is full: the key is lost, as on the real BIOS
    }
    g_key_buffer[(g_key_head + g_key_count) % kKeyBufferSize] = key;
    ++g_key_count;
}

// Interrupt 9: one byte from the keyboard. Make codes of keys other than the shift keys go
// into the buffer as (scan code << 8) | character; break codes and the E0h prefix only update
// the state. Ctrl+Alt+Del restarts the machine.
void KeyboardInterrupt() {
    uint8_t code = PortIn(0x60);
    if (code == kExtendedPrefix || code == kPausePrefix) {
        g_extended_prefix = true;
        EndOfMasterInterrupt();
        return;
    }
    bool extended = g_extended_prefix;
    g_extended_prefix = false;
    uint8_t scan_code = code & static_cast<uint8_t>(~kBreakBit);
    bool pressed = !(code & kBreakBit);
    UpdateShiftFlags(scan_code, extended, pressed);
    if (pressed && !IsShiftKey(scan_code)) {
        uint8_t flags = ReadByte(kShiftFlagsAddress);
        if (scan_code == kScanDel && (flags & kShiftCtrl) && (flags & kShiftAlt)) {
            EndOfMasterInterrupt();
            JumpToResetEntry();
        }
        uint8_t character = KeyboardDataCharacter();
        const uint8_t control = (flags & kShiftCtrl) && !(flags & kShiftAlt)
                                    ? ControlCharacter(scan_code, character)
                                    : 0;
        if (control != 0) {
            character = control;
        } else if (character == 0) {
            character = FixedCharacter(scan_code);
        }
        StoreKey(static_cast<uint16_t>((scan_code << 8) | character));
    }
    EndOfMasterInterrupt();
}

// The handlers of the lines no driver has claimed: end of interrupt and nothing else.
void UnexpectedMasterInterrupt() {
    EndOfMasterInterrupt();
}
void UnexpectedSlaveInterrupt() {
    PortOut(0xA0, 0x20);
    EndOfMasterInterrupt();
}

void ClearTextPage() {
    for (uint32_t cell = 0; cell < kTextPageClearCells; ++cell) {
        WriteByte(kTextPageAddress + cell * 2, ' ');
        WriteByte(kTextPageAddress + cell * 2 + 1, kTextAttribute);
    }
}

void ScrollTextUp() {
    uint8_t* page = PhysicalPointer(kTextPageAddress);
    const int row_bytes = kTextColumns * 2;
    std::memmove(page, page + row_bytes, static_cast<size_t>(row_bytes * (kTextRows - 1)));
    for (int column = 0; column < kTextColumns; ++column) {
        page[row_bytes * (kTextRows - 1) + column * 2] = ' ';
        page[row_bytes * (kTextRows - 1) + column * 2 + 1] = kTextAttribute;
    }
}

void Reset() {
    const MachineConfig& config = Config();
    g_key_head = 0;
    g_key_count = 0;
    g_extended_prefix = false;
    g_clock_start = Now();
    g_clock_seconds_at_start = config.time_of_day_seconds % kSecondsPerDay;
    WriteWord(kEquipmentAddress, kEquipmentColour80);
    WriteByte(kShiftFlagsAddress, 0);
    WriteByte(kVideoModeAddress, kTextMode);
    WriteWord(kColumnsAddress, kTextColumns);
    WriteWord(kCursorAddress, 0);
    WriteWord(kCrtcPortAddress, 0x3D4);
    WriteDword(kTickCountAddress,
               static_cast<uint32_t>(uint64_t{g_clock_seconds_at_start} * kPitClock / 0x10000));
    WriteByte(kMidnightFlagAddress, 0);
    ClearTextPage();
    WriteVectorTable(kTimerVector, TimerInterrupt);
    WriteVectorTable(kKeyboardVector, KeyboardInterrupt);
    WriteVectorTable(kUserTickVector, UserTickInterrupt);
    for (uint8_t line = 2; line < 8; ++line) {
        WriteVectorTable(static_cast<uint8_t>(kTimerVector + line), UnexpectedMasterInterrupt);
        WriteVectorTable(static_cast<uint8_t>(kSlaveVectorBase + line), UnexpectedSlaveInterrupt);
    }
    WriteVectorTable(kSlaveVectorBase, UnexpectedSlaveInterrupt);
    WriteVectorTable(kSlaveVectorBase + 1, UnexpectedSlaveInterrupt);
}

bool HasVga() {
    const Host* host = CurrentHost();
    return Config().has_vga && host && host->has_display;
}

}  // namespace

extern const Device BiosDevice = {"bios", Reset, nullptr, nullptr};

DisplayCombination VideoGetDisplayCombination() {
    YieldPoint();
    if (!HasVga()) {
        return {0x00, 0};  // an older adapter's BIOS: the call is not supported
    }
    return {0x1A, 8};
}

uint8_t VideoGetMode() {
    YieldPoint();
    return ReadByte(kVideoModeAddress);
}

void VideoSetMode(uint8_t mode) {
    YieldPoint();
    if (mode == kGraphicsMode) {
        std::memset(PhysicalPointer(kFrameBufferAddress), 0, kFrameBufferClearBytes);
        VgaLoadDefaultPalette();
    } else if (mode == kTextMode) {
        ClearTextPage();
    } else {
        return;
    }
    WriteByte(kVideoModeAddress, mode);
    WriteWord(kCursorAddress, 0);
    DisplayChanged();
}

void BiosWriteTeletype(char character) {
    if (ReadByte(kVideoModeAddress) != kTextMode) {
        return;
    }
    uint8_t column = ReadByte(kCursorAddress);
    uint8_t row = ReadByte(kCursorAddress + 1);
    switch (character) {
        case '\r':
            column = 0;
            break;
        case '\n':
            ++row;
            break;
        case '\b':
            if (column > 0) {
                --column;
            }
            break;
        case '\a':
            break;
        default:
            WriteByte(kTextPageAddress + (row * uint32_t{kTextColumns} + column) * 2,
                      static_cast<uint8_t>(character));
            if (++column == kTextColumns) {
                column = 0;
                ++row;
            }
            break;
    }
    if (row == kTextRows) {
        ScrollTextUp();
        row = kTextRows - 1;
    }
    WriteByte(kCursorAddress, column);
    WriteByte(kCursorAddress + 1, row);
}

bool BiosKeyAvailable() {
    YieldPoint();
    return g_key_count > 0;
}

void BiosSetShiftKeys(uint8_t keys) {
    YieldPoint();
    constexpr uint8_t kShiftKeys = kShiftRight | kShiftLeft | kShiftCtrl | kShiftAlt;
    const uint8_t others = ReadByte(kShiftFlagsAddress) & static_cast<uint8_t>(~kShiftKeys);
    WriteByte(kShiftFlagsAddress, static_cast<uint8_t>(others | (keys & kShiftKeys)));
}

uint16_t BiosReadKey() {
    YieldPoint();
    bool enabled = InterruptsEnabled();
    if (!enabled) {
        EnableInterrupts();
    }
    while (g_key_count == 0) {
        WaitForInterrupt();
    }
    if (!enabled) {
        DisableInterrupts();
    }
    uint16_t key = g_key_buffer[g_key_head];
    g_key_head = (g_key_head + 1) % kKeyBufferSize;
    --g_key_count;
    return key;
}

uint32_t BiosTimeOfDaySeconds() {
    YieldPoint();
    MachineTime elapsed = (Now() - g_clock_start) / kPitClock;
    return static_cast<uint32_t>((g_clock_seconds_at_start + elapsed) % kSecondsPerDay);
}

uint32_t BiosTickCount() {
    YieldPoint();
    return ReadDword(kTickCountAddress);
}

void BiosWait(uint16_t milliseconds) {
    YieldPoint();
    MachineTime end = Now() + MillisecondsToMachineTime(milliseconds);
    while (Now() < end) {
        WaitForInterruptUntil(end);
    }
}

void JumpToResetEntry() {
    StopProgram(kResetExitStatus);
}

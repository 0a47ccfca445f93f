// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS services the program calls (interrupts 21h and 2Fh).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/cpu.h"

// Environment: the value of NAME, or null when it does not exist.
const char* DosGetEnvironment(const char* name);

// Files in the current directory, by plain 8.3 names (kept upper-case, as DOS does; paths
// and ".." are refused). Handles are small non-negative integers; -1 (or false) is failure,
// and DosLastError tells which. Only regular files are opened: any other kind of file under
// the name is refused as access denied, never read, written or waited on.
constexpr uint8_t kDosAttributeHidden = 0x02;
int DosOpen(const char* name, bool for_writing);  // 3Dh
// 3Ch: a new, empty file under `name`. It replaces the old file whole when it is closed;
// until then, and for good when a write or the close fails, the old file keeps its bytes.
// An existing file that cannot be both read and written is not replaced (access denied).
int DosCreate(const char* name, uint8_t attributes);
int DosRead(int handle, uint8_t* buffer, uint16_t count);         // 3Fh: bytes read, -1 on error
int DosWrite(int handle, const uint8_t* buffer, uint16_t count);  // 40h: bytes written, -1
bool DosCommit(int handle);                                       // 68h: flush to disk
bool DosClose(int handle);                                        // 3Eh
bool DosRename(const char* from, const char* to);                 // 56h: replaces an existing `to`
bool DosDelete(const char* name);                                 // 41h

// The DOS error code of the last failed file service (59h's extended error).
constexpr uint16_t kDosErrorFileNotFound = 0x02;
constexpr uint16_t kDosErrorPathNotFound = 0x03;
constexpr uint16_t kDosErrorTooManyOpenFiles = 0x04;
constexpr uint16_t kDosErrorAccessDenied = 0x05;
constexpr uint16_t kDosErrorInvalidHandle = 0x06;
constexpr uint16_t kDosErrorWriteFault = 0x1D;
constexpr uint16_t kDosErrorDiskFull = 0x27;
uint16_t DosLastError();

// Standard output (handle 1).
void DosWriteStdout(const char* text, size_t length);

// Console input without echo (0Bh, 07h): whether a character waits, and the next one,
// waiting for it. A key without a character gives 0 and then its scan code on the next call.
bool DosInputStatus();
uint8_t DosReadCharacter();

// Interrupt vectors (35h, 25h).
InterruptHandler DosGetVector(uint8_t vector);
void DosSetVector(uint8_t vector, InterruptHandler handler);

// Memory in 16-byte paragraphs (48h, 49h). 0 when no block of that size is left.
uint16_t DosAllocate(uint16_t paragraphs);
void DosFree(uint16_t segment);
// The far heap's size limit in bytes (a machine setting; tests make allocations fail).
void DosSetHeapLimit(uint32_t bytes);

// Interrupt 2Fh with the given AX; returns AX. AX = 1600h answers the enhanced-mode Windows
// installation check (AL = 0: no Windows).
uint16_t DosMultiplex(uint16_t ax);

// A resident recorder's service (interrupt 2Fh, AH = DBh): the program marks where each of its
// games starts and ends, with a record of its own (at most 255 bytes) that the recorder
// keeps. Without a recorder the call does nothing.
constexpr uint8_t kMarkGameStart = 1;
constexpr uint8_t kMarkGameEnd = 2;
void DosRecorderMark(uint8_t mark, const uint8_t* record, uint8_t size);

// Ends the program at once with `status` (4Ch). Nothing after it runs.
[[noreturn]] void DosTerminate(uint8_t status);

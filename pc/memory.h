// SPDX-License-Identifier: GPL-2.0-or-later
// The real-mode address space: one megabyte of bytes. A far pointer is a host pointer into
// it; its physical address is its offset from the start.
#pragma once

#include <cstdint>

constexpr uint32_t kMemorySize = 0x100000;
constexpr uint32_t kFrameBufferAddress = 0xA0000;  // mode 13h, 64,000 bytes
constexpr uint32_t kTextPageAddress = 0xB8000;     // mode 3, 80 x 25 cells of 2 bytes
constexpr uint32_t kBiosDataAddress = 0x400;

uint8_t* PhysicalPointer(uint32_t address);
uint32_t PhysicalAddress(const void* pointer);
// Under AddressSanitizer the far heap's free bytes are marked unusable, so that a program
// reading or writing beyond its blocks, or in a block it has freed, is stopped on the spot
// (the address space is one array, which the sanitizer alone would see as all in use). In
// other builds these do nothing.
void MarkMemoryUnusable(uint32_t address, uint32_t bytes);
void MarkMemoryUsable(uint32_t address, uint32_t bytes);

inline uint8_t* FarPointer(uint16_t segment, uint16_t offset) {
    return PhysicalPointer(uint32_t{segment} * 16 + offset);
}

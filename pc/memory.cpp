// SPDX-License-Identifier: GPL-2.0-or-later
// The 1 MB real-mode address space as one byte array.
#include "pc/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define KX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef KX_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {
// Aligned so that a paragraph's host address is a multiple of 16 as well: records built in
// far-heap blocks then meet every alignment their fields need.
alignas(16) uint8_t g_memory[kMemorySize];
}  // namespace

uint8_t* PhysicalPointer(uint32_t address) {
    return g_memory + (address & (kMemorySize - 1));
}

uint32_t PhysicalAddress(const void* pointer) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(pointer) - g_memory);
}

#ifdef KX_ADDRESS_SANITIZER
void MarkMemoryUnusable(uint32_t address, uint32_t bytes) {
    ASAN_POISON_MEMORY_REGION(PhysicalPointer(address), bytes);
}

void MarkMemoryUsable(uint32_t address, uint32_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(PhysicalPointer(address), bytes);
}
#else
void MarkMemoryUnusable(uint32_t, uint32_t) {}
void MarkMemoryUsable(uint32_t, uint32_t) {}
#endif

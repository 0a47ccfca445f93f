// The 1 MB real-mode address space as one byte array.
#include "platform/pc/memory.h"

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

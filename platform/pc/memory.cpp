// The 1 MB real-mode address space as one byte array.
#include "platform/pc/memory.h"

namespace {
uint8_t g_memory[kMemorySize];
}

uint8_t* PhysicalPointer(uint32_t address) {
    return g_memory + (address & (kMemorySize - 1));
}

uint32_t PhysicalAddress(const void* pointer) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(pointer) - g_memory);
}

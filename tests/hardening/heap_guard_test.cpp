// SPDX-License-Identifier: GPL-2.0-or-later
// In AddressSanitizer builds the far heap's free bytes are unusable: a program that writes
// past the bytes it asked for, or into a block it has freed, is stopped on the spot.
#include <gtest/gtest.h>

#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

#if defined(__SANITIZE_ADDRESS__)
#define KX_GUARDED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_GUARDED_HEAP 1
#endif
#endif

namespace {

constexpr uint32_t kRecordSize = 52;

void Touch(uint8_t* byte) {
    *static_cast<volatile uint8_t*>(byte) = 1;
}

int UseAllBytes() {
    uint8_t* first = FarAlloc(kRecordSize);
    uint8_t* second = FarAlloc(kRecordSize);
    Touch(first);
    Touch(first + kRecordSize - 1);
    Touch(second + kRecordSize - 1);
    FarFree(first);
    FarFree(second);
    return 0;
}

TEST(HeapGuard, ABlocksOwnBytesAreUsable) {
    EXPECT_EQ(RunTestProgram(UseAllBytes), 0);
}

#ifdef KX_GUARDED_HEAP
int WritePastTheBytesAskedFor() {
    Touch(FarAlloc(kRecordSize) + kRecordSize);
    return 0;
}

int WriteAfterFree() {
    uint8_t* block = FarAlloc(kRecordSize);
    FarFree(block);
    Touch(block);
    return 0;
}

int WriteBeyondTheLastBlock() {
    Touch(FarAlloc(kRecordSize) + 4096);
    return 0;
}

TEST(HeapGuard, StrayWritesStopTheProgram) {
    EXPECT_DEATH(RunTestProgram(WritePastTheBytesAskedFor), "use-after-poison");
    EXPECT_DEATH(RunTestProgram(WriteAfterFree), "use-after-poison");
    EXPECT_DEATH(RunTestProgram(WriteBeyondTheLastBlock), "use-after-poison");
}
#else
TEST(HeapGuard, StrayWritesStopTheProgram) {
    GTEST_SKIP() << "the heap is guarded in AddressSanitizer builds only";
}
#endif

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS, VGA and DOS services: the tick count, the colour registers, the retrace, video
// modes, the far heap, files and the multiplex answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

namespace {

// The tick count set just before its wrap, and each of its next three values.
std::vector<uint16_t> WatchTickWrap() {
    std::vector<uint16_t> seen;
    // The count is stored low byte first, so FE FF reads as 0xFFFE. Setting it by hand puts the
    // wrap two ticks away instead of an hour.
    uint8_t* ticks = PhysicalPointer(kBiosDataAddress + 0x6C);
    ticks[0] = 0xFE;
    ticks[1] = 0xFF;
    uint16_t last = TickCount();
    seen.push_back(last);
    while (seen.size() < 4) {
        uint16_t now = TickCount();
        // Interrupts other than the tick can end the wait too, so a value is kept only when it
        // differs from the last one seen.
        if (now != last) {
            seen.push_back(now);
            last = now;
        }
        WaitForInterrupt();
    }
    return seen;
}

TEST(TickCount, WrapsFrom65535ToZero) {
    std::vector<uint16_t> ticks;
    // The program hands its results out through variables captured by reference, here and in the
    // tests below; the checks run after it has ended.
    RunTestProgram([&] {
        ticks = WatchTickWrap();
        return 0;
    });
    EXPECT_EQ(ticks, (std::vector<uint16_t>{0xFFFE, 0xFFFF, 0x0000, 0x0001}));
}

// The expected distance is the shorter way round the 16-bit circle, whichever count comes first:
// 0xFFFE to 0x0001 is 3, and so is the swapped pair, where a plain subtraction would give 0xFFFD.
// 0x8000 is the largest possible result, as both ways round are then equal.
TEST(TickCount, ElapsedTicksAcrossTheWrap) {
    struct Case {
        uint16_t then, now, expected;
    };
    for (const Case& c : {Case{0xFFFE, 0x0001, 3}, Case{0x0001, 0xFFFE, 3}, Case{10, 10, 0},
                          Case{0, 545, 545}, Case{0x8000, 0x0000, 0x8000}}) {
        EXPECT_EQ(TicksBetween(c.then, c.now), c.expected) << c.then << " " << c.now;
    }
}

TEST(TickCount, AdvancesAbout18Point2TimesASecond) {
    uint16_t ticks_per_minute = 0;
    RunTestProgram([&] {
        uint16_t start = TickCount();
        DelayMs(60000);
        ticks_per_minute = TicksBetween(start, TickCount());
        return 0;
    });
    // The PC's timer clock of 1193182 Hz divided by 65536 gives 18.2065 ticks a second, or 1092.4
    // a minute. The start may fall anywhere within a tick, hence the tolerance of one.
    EXPECT_NEAR(ticks_per_minute, 1092, 1);
}

TEST(TickCount, StartsFromTheTimeOfDay) {
    ResetTestConfig();
    Config().time_of_day_seconds = 3600;
    uint16_t ticks;
    uint32_t seconds_later;
    RunTestProgram([&] {
        ticks = TickCount();
        DelayMs(2500);
        seconds_later = BiosTimeOfDaySeconds();
        return 0;
    });
    ResetTestConfig();
    // An hour is 65543 whole ticks, which no longer fits 16 bits, so the count expected here is 7.
    // The ull suffix keeps the product in 64 bits, since 3600 times the clock passes the 32-bit
    // range.
    EXPECT_EQ(ticks, static_cast<uint16_t>(3600ull * kPitClock / 65536));
    // 2.5 seconds after 3600 is 3602 in whole seconds; the half second keeps the reading well away
    // from a change of second.
    EXPECT_EQ(seconds_later, 3602u);
}

// Writes colour registers 5 and 6, reads them back and then register 1.
std::vector<uint8_t> WriteAndReadDac() {
    std::vector<uint8_t> read_back;
    // Port 0x3C8 picks the register to write, and every third byte sent to 0x3C9 moves on to the
    // next one, so six bytes fill registers 5 and 6. The second byte, 71, does not fit in six bits
    // and comes back as 7.
    PortOut(0x3C8, 5);
    for (uint8_t value : std::initializer_list<uint8_t>{63, 64 + 7, 1, 10, 20, 30}) {
        PortOut(0x3C9, value);
    }
    PortOut(0x3C7, 5);
    for (int i = 0; i < 6; ++i) {
        read_back.push_back(PortIn(0x3C9));
    }
    PortOut(0x3C7, 1);
    for (int i = 0; i < 3; ++i) {
        read_back.push_back(PortIn(0x3C9));
    }
    return read_back;
}

TEST(Vga, ColourRegistersKeepSixBitsAndAutoIncrement) {
    std::vector<uint8_t> read_back;
    RunTestProgram([&] {
        read_back = WriteAndReadDac();
        return 0;
    });
    // Registers 5 and 6 as written (six bits each), then register 1 of the default palette.
    EXPECT_EQ(read_back, (std::vector<uint8_t>{63, 7, 1, 10, 20, 30, 0, 0, 42}));
}

// When the retraces of one second start and end.
int WatchRetraceForOneSecond(std::vector<MachineTime>& starts, std::vector<MachineTime>& ends) {
    MachineTime end = Now() + kPitClock;
    // Taking the state before the loop keeps a retrace already under way from being counted as a
    // start.
    bool was_in_retrace = PortIn(0x3DA) & 0x08;
    while (Now() < end) {
        bool in_retrace = PortIn(0x3DA) & 0x08;
        if (in_retrace != was_in_retrace) {
            (in_retrace ? starts : ends).push_back(Now());
            was_in_retrace = in_retrace;
        }
        WaitForInterrupt();
    }
    return 0;
}

TEST(Vga, RetraceComesSeventyTimesASecondAndIsShort) {
    std::vector<MachineTime> starts;
    std::vector<MachineTime> ends;
    RunTestProgram([&] { return WatchRetraceForOneSecond(starts, ends); });
    // The second begins at no fixed point of a frame, so one start may fall outside it. The bounds
    // also guarantee the elements indexed below.
    ASSERT_GE(starts.size(), 69u);
    ASSERT_LE(starts.size(), 70u);
    ASSERT_GE(ends.size(), 69u);
    // Each wait wakes at an edge: a retrace starts a frame after the previous one and lasts
    // about 64 us.
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        // Both sides are in timer clocks: a frame is 1193182 / 70, about 17045, and may be off by
        // 3.
        EXPECT_NEAR(static_cast<double>(starts[i + 1] - starts[i]), kPitClock / 70.0, 3.0);
    }
    // If the watch began inside a retrace, the first end belongs to a start that was not seen, and
    // the first start pairs with the second end.
    size_t end_index = ends[0] < starts[0] ? 1 : 0;
    const MachineTime length = ends[end_index] - starts[0];
    EXPECT_NEAR(static_cast<double>(MachineTimeToMicroseconds(length)), 64.0, 5.0);
}

struct ModeState {
    uint8_t mode_before, mode_after;
    uint8_t first_pixel, last_pixel;
    uint8_t palette_15_red;
    uint8_t text_char, text_attribute;
};

int SwitchModes(ModeState& modes) {
    modes.mode_before = VideoGetMode();
    uint8_t* screen = PhysicalPointer(kFrameBufferAddress);
    // Fills all 320 x 200 pixels with a colour other than 0, so that the zeros read later can only
    // come from the mode switch. Register 15 is set to 1, 1, 1 for the same reason: 63 afterwards
    // means the palette was loaded again.
    std::memset(screen, 9, 64000);
    PortOut(0x3C8, 15);
    PortOut(0x3C9, 1);
    PortOut(0x3C9, 1);
    PortOut(0x3C9, 1);
    VideoSetMode(0x13);
    modes.mode_after = VideoGetMode();
    modes.first_pixel = screen[0];
    modes.last_pixel = screen[63999];
    PortOut(0x3C7, 15);
    modes.palette_15_red = PortIn(0x3C9);
    uint8_t* text = PhysicalPointer(kTextPageAddress);
    // A character and attribute that differ from the blank cell (a space with attribute 0x07)
    // expected after the switch to mode 3.
    text[0] = 'X';
    text[1] = 0x1F;
    VideoSetMode(0x03);
    modes.text_char = text[0];
    modes.text_attribute = text[1];
    return 0;
}

TEST(Vga, ModeSwitchesClearTheScreenAndLoadTheDefaultColours) {
    ModeState modes = {};
    RunTestProgram([&] { return SwitchModes(modes); });
    EXPECT_EQ(modes.mode_before, 3);
    EXPECT_EQ(modes.mode_after, 0x13);
    EXPECT_EQ(modes.first_pixel, 0);
    EXPECT_EQ(modes.last_pixel, 0);
    EXPECT_EQ(modes.palette_15_red, 63);
    EXPECT_EQ(modes.text_char, ' ');
    EXPECT_EQ(modes.text_attribute, 0x07);
}

TEST(Vga, DisplayCombinationReportsTheCard) {
    DisplayCombination combination;
    auto ask = [&] {
        combination = VideoGetDisplayCombination();
        return 0;
    };
    ResetTestConfig();
    RunTestProgram(ask);
    // AL = 0x1A is the video BIOS's sign that it knows this call, and code 8 stands for a VGA with
    // a colour display.
    EXPECT_EQ(combination.al, 0x1A);
    EXPECT_EQ(combination.active_code, 8);
    Config().has_vga = false;
    RunTestProgram(ask);
    ResetTestConfig();
    // Only the combined condition has to fail: a machine without the card may leave AL different,
    // report a lower code, or both.
    EXPECT_FALSE(combination.al == 0x1A && combination.active_code >= 7);
}

TEST(Vga, SnapshotShowsModeMemoryAndPalette) {
    RunTestProgram([] {
        VideoSetMode(0x13);
        PhysicalPointer(kFrameBufferAddress)[321] = 77;
        return 0;
    });
    // Taken after the program has ended, so the mode, memory and palette must outlast it. Pixel
    // 321 is row 1, column 1 on a screen 320 wide.
    DisplaySnapshot snapshot = TestDisplay();
    EXPECT_EQ(snapshot.mode, DisplayMode::kGraphics);
    EXPECT_EQ(snapshot.pixels[321], 77);
    EXPECT_EQ(snapshot.palette[3 * 4], 42);  // register 4: red
}

TEST(FarHeap, LimitMakesAllocationsFail) {
    ResetTestConfig();
    Config().heap_limit = 1024;
    bool first, second, after_free, too_big;
    RunTestProgram([&] {
        // With 1000 of the 1024 bytes taken, another 100 do not fit. Once the block is freed, a
        // request for exactly the limit succeeds, and then not even one byte is left.
        uint8_t* block = FarAlloc(1000);
        first = block != nullptr;
        second = FarAlloc(100) != nullptr;
        FarFree(block);
        after_free = FarAlloc(1024) != nullptr;
        too_big = FarAlloc(1) != nullptr;
        return 0;
    });
    ResetTestConfig();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(after_free);
    EXPECT_FALSE(too_big);
}

TEST(FarHeap, BlocksAreParagraphAlignedAndDoNotOverlap) {
    ResetTestConfig();
    std::vector<uint32_t> starts;
    bool large_ok;
    starts.clear();
    RunTestProgram([&] {
        // The first block is larger than a 64 KB segment. The 17 bytes of b need two paragraphs,
        // and c behind it keeps the hole enclosed, so d shows that freed space is used again.
        uint8_t* a = FarAlloc(101000);
        uint8_t* b = FarAlloc(17);
        uint8_t* c = FarAlloc(256);
        large_ok = a && b && c;
        FarFree(b);
        uint8_t* d = FarAlloc(16);  // the hole b left
        for (uint8_t* p : {a, b, c, d}) {
            starts.push_back(PhysicalAddress(p));
        }
        FarFree(nullptr);
        return 0;
    });
    ASSERT_TRUE(large_ok);
    EXPECT_EQ(starts[0] % 16, 0u);
    EXPECT_GE(starts[1], starts[0] + 101000);
    EXPECT_GE(starts[2], starts[1] + 17);
    EXPECT_EQ(starts[3], starts[1]);
    // The blocks must end below 0xA0000, where conventional memory stops and video memory begins.
    EXPECT_LT(starts[2] + 256, 0xA0000u);
}

// Records are built in place in far-heap blocks (lemmings, buttons), so a block that starts on
// a paragraph also starts on a 16-byte boundary of the host's memory.
TEST(FarHeap, ParagraphsAreAlignedInHostMemoryToo) {
    ResetTestConfig();
    std::vector<uintptr_t> hosts;
    RunTestProgram([&] {
        for (uint32_t bytes : {1u, 13u, 32u, 101000u}) {
            hosts.push_back(reinterpret_cast<uintptr_t>(FarAlloc(bytes)));
        }
        // A paragraph that was not allocated: its alignment depends only on where the machine's
        // memory starts in the host.
        hosts.push_back(reinterpret_cast<uintptr_t>(FarPointer(0x1234, 0)));
        return 0;
    });
    for (uintptr_t host : hosts) {
        EXPECT_NE(host, 0u);
        EXPECT_EQ(host % 16, 0u);
    }
}

using DosFiles = TestDirectory;

TEST_F(DosFiles, WriteCloseReopenAndReadBack) {
    std::vector<uint8_t> read_back;
    int read_count;
    RunTestProgram([&] {
        const uint8_t data[5] = {1, 2, 0, 255, 7};
        int handle = DosCreate("SCORES.HST", kDosAttributeHidden);
        DosWrite(handle, data, 5);
        DosCommit(handle);
        DosClose(handle);
        // The lower-case name must find the file created in upper case, even though it is hidden.
        // The read asks for 16 bytes and gets the 5 there are.
        handle = DosOpen("scores.hst", false);
        uint8_t buffer[16] = {};
        read_count = DosRead(handle, buffer, 16);
        read_back.assign(buffer, buffer + 5);
        DosClose(handle);
        return 0;
    });
    EXPECT_EQ(read_count, 5);
    EXPECT_EQ(read_back, (std::vector<uint8_t>{1, 2, 0, 255, 7}));
    EXPECT_TRUE(std::filesystem::exists("SCORES.HST"));
}

TEST_F(DosFiles, RenameReplacesAndDeleteRemoves) {
    bool renamed, deleted, missing_open;
    RunTestProgram([&] {
        const uint8_t one = 1;
        const uint8_t two = 2;
        int handle = DosCreate("A.TMP", 0);
        DosWrite(handle, &one, 1);
        DosClose(handle);
        handle = DosCreate("B.DAT", 0);
        DosWrite(handle, &two, 1);
        DosClose(handle);
        // B.DAT already exists, so the rename has to replace it. After the delete neither name is
        // left, and the open gives a negative handle.
        renamed = DosRename("A.TMP", "B.DAT");
        deleted = DosDelete("B.DAT");
        missing_open = DosOpen("B.DAT", false) >= 0;
        return 0;
    });
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(missing_open);
    EXPECT_FALSE(std::filesystem::exists("A.TMP"));
}

TEST_F(DosFiles, NamesOtherThanPlainEightThreeAreRefused) {
    std::vector<int> handles;
    RunTestProgram([&] {
        // Each name breaks a different part of the rule, among them a parent folder, an empty base
        // name, a base of more than eight letters, an extension of four, a second dot, a wildcard
        // and a drive letter.
        for (const char* name : {"../X.HST", "SUB/X.HST", "..", ".HST", "TOOLONGNAME.HST", "X.HSTX",
                                 "A.B.C", "", "X*.HST", "C:X.HST"}) {
            handles.push_back(DosCreate(name, 0));
        }
        return 0;
    });
    for (int handle : handles) {
        EXPECT_EQ(handle, -1);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("..") / "X.HST"));
}

TEST_F(DosFiles, BadHandlesFailWithoutHarm) {
    int read_result, write_result;
    bool close_result;
    RunTestProgram([&] {
        uint8_t byte = 0;
        // None of these three handles was opened by this program; they cover a large, a negative
        // and a small number.
        read_result = DosRead(99, &byte, 1);
        write_result = DosWrite(-3, &byte, 1);
        close_result = DosClose(7);
        return 0;
    });
    EXPECT_EQ(read_result, -1);
    EXPECT_EQ(write_result, -1);
    EXPECT_FALSE(close_result);
}

// The host chooses the folder that is DOS's current directory: every file call works there
// and leaves the process's own current directory alone.
TEST_F(DosFiles, FilesLiveInTheFolderTheHostChose) {
    bool renamed, deleted;
    int reopened;
    std::filesystem::create_directory("data");
    ResetTestConfig();
    Config().dos_folder = (directory_ / "data").string();
    RunTestProgram([&] {
        const uint8_t byte = 5;
        int handle = DosCreate("A.TMP", 0);
        DosWrite(handle, &byte, 1);
        DosClose(handle);
        renamed = DosRename("A.TMP", "KEPT.HST");
        // Closing at once leaves an empty finished file for the delete, because a created file
        // takes its name only on close.
        DosClose(DosCreate("GONE.TMP", 0));
        deleted = DosDelete("GONE.TMP");
        reopened = DosOpen("KEPT.HST", false);
        DosClose(reopened);
        return 0;
    });
    ResetTestConfig();
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(deleted);
    EXPECT_GE(reopened, 0);
    EXPECT_EQ(ReadFileBytes("data/KEPT.HST"), (std::vector<uint8_t>{5}));
    EXPECT_FALSE(std::filesystem::exists("data/GONE.TMP"));
    // The relative paths here go by the process's own current directory, the parent of data, so
    // these names would appear if a call had worked in the wrong folder.
    EXPECT_FALSE(std::filesystem::exists("KEPT.HST"));
    EXPECT_FALSE(std::filesystem::exists("A.TMP"));
}

// A folder that cannot be opened gives the program no files at all, rather than the process's
// current directory.
TEST_F(DosFiles, AFolderThatCannotBeOpenedHasNoFiles) {
    int created, opened;
    // The file does exist in the process's current directory, so an open that fell back to it
    // would succeed.
    WriteFileBytes("X.HST", {1});
    ResetTestConfig();
    Config().dos_folder = (directory_ / "missing").string();
    RunTestProgram([&] {
        created = DosCreate("Y.HST", 0);
        opened = DosOpen("X.HST", false);
        return 0;
    });
    ResetTestConfig();
    EXPECT_EQ(created, -1);
    EXPECT_EQ(opened, -1);
    EXPECT_FALSE(std::filesystem::exists("Y.HST"));
}

TEST_F(DosFiles, FailuresGiveTheErrorsDosGives) {
    // A plain open of a FIFO for reading blocks until a writer comes. The program must get an
    // error for it instead of hanging.
    mkfifo("PIPE.HST", 0644);
    std::filesystem::create_directory("DIR.HST");
    std::vector<uint16_t> errors;
    errors.clear();
    RunTestProgram([&] {
        const auto open_error = [&](const char* name) {
            // The error is fetched right after the failing call, before another call can change
            // it. A success adds 0, so the list keeps one entry per attempt and stays in step with
            // the expected one.
            errors.push_back(DosOpen(name, false) < 0 ? DosLastError() : 0);
        };
        open_error("MISSING.HST");
        open_error("SUB/X.HST");
        open_error("PIPE.HST");
        open_error("DIR.HST");
        errors.push_back(DosCreate("DIR.HST", 0) < 0 ? DosLastError() : 0);
        uint8_t byte = 0;
        errors.push_back(DosRead(12, &byte, 1) < 0 ? DosLastError() : 0);
        return 0;
    });
    EXPECT_EQ(errors, (std::vector<uint16_t>{kDosErrorFileNotFound, kDosErrorPathNotFound,
                                             kDosErrorAccessDenied, kDosErrorAccessDenied,
                                             kDosErrorAccessDenied, kDosErrorInvalidHandle}));
}

TEST_F(DosFiles, ACreatedFileTakesTheOldOnesPlaceOnlyWhenClosed) {
    WriteFileBytes("DATA.BIN", {1, 2, 3});
    // Narrow permissions, to check at the end that the file put in place of the old one has taken
    // them over.
    std::filesystem::permissions(
        "DATA.BIN", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::vector<uint8_t> before_close;
    RunTestProgram([&] {
        const uint8_t data[2] = {9, 8};
        int handle = DosCreate("DATA.BIN", 0);
        DosWrite(handle, data, 2);
        // Read from the host's side while the new file is still open: the name must still lead to
        // the old three bytes.
        before_close = ReadFileBytes("DATA.BIN");
        DosClose(handle);
        // A program that ends with a new file open never finished it.
        handle = DosCreate("DATA.BIN", 0);
        DosWrite(handle, data, 1);
        return 0;
    });
    EXPECT_EQ(before_close, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFileBytes("DATA.BIN"), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(std::filesystem::status("DATA.BIN").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // DATA.BIN alone remains, so the file left open at the end has left no temporary file behind.
    EXPECT_EQ(FilesBesideLocks("."), 1u);
}

TEST(Dos, EnvironmentAndMultiplexFollowTheSettings) {
    ResetTestConfig();
    Config().environment = {{"BLASTER", "A220 I5 D1 T4"}};
    Config().windows_multiplex_al = 3;
    std::string blaster;
    bool other_missing;
    uint16_t multiplex;
    RunTestProgram([&] {
        const char* value = DosGetEnvironment("BLASTER");
        // Copied into a string while the program still runs; the null check matters because a
        // std::string cannot be built from a null pointer.
        blaster = value ? value : "";
        other_missing = DosGetEnvironment("PATH") == nullptr;
        // 0x1600 is the multiplex call that asks for Windows in enhanced mode. The configured 3
        // replaces the low byte and the high byte stays, which gives 0x1603.
        multiplex = DosMultiplex(0x1600);
        return 0;
    });
    ResetTestConfig();
    EXPECT_EQ(blaster, "A220 I5 D1 T4");
    EXPECT_TRUE(other_missing);
    EXPECT_EQ(multiplex, 0x1603);
}

TEST(Dos, TerminateEndsTheProgramWithItsStatus) {
    bool after = false;
    EXPECT_EQ(RunTestProgram([&] {
                  // Does not return: the status 42 becomes the result of RunTestProgram, and the
                  // assignment after it must not run.
                  DosTerminate(42);
                  after = true;
                  return 0;
              }),
              42);
    EXPECT_FALSE(after);
    // The return type is spelled out because the lambda has no return statement to deduce it from;
    // the jump ends the program with the reset status.
    EXPECT_EQ(RunTestProgram([]() -> int { JumpToResetEntry(); }), kResetExitStatus);
}

TEST(Dos, DelayLastsItsTime) {
    MachineTime elapsed;
    RunTestProgram([&] {
        MachineTime start = Now();
        DelayMs(2);
        elapsed = Now() - start;
        return 0;
    });
    EXPECT_NEAR(static_cast<double>(MachineTimeToMicroseconds(elapsed)), 2000.0, 20.0);
}

}  // namespace

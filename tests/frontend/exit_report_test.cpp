// SPDX-License-Identifier: GPL-2.0-or-later
// The exit report: its exact text, and names from the file made safe for the terminal.
#include "frontend/exit_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/shared/code_page.h"
#include "pc/host_api/machine_config.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using ExitReportTest = FrontendTest;

// The name's field as the terminal shows it.
std::string Field(const std::string& name, bool utf8) {
    // Two steps: FormatReportName replaces control bytes and pads the name in the program's own
    // code page, then TerminalText turns the letters into UTF-8 or, without it, into question
    // marks.
    char field[kReportNameFieldSize];
    FormatReportName(name.c_str(), field);
    return TerminalText(field, std::strlen(field), utf8);
}

// Characters of a UTF-8 text (the bytes that do not continue a sequence).
size_t Characters(const std::string& text) {
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx. The pair C4 8C counts once: C4 masks to C0, 8C to
    // 80. This holds for UTF-8 and plain ASCII only.
    for (char c : text) count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

// What the program prints as the exit report of `image`.
std::string PrintedReport(const ScoreFile& image) {
    static const ScoreFile* printed;
    // Assigned on every call and not in the declaration, because a static's initialiser runs only
    // once and a second report would print the first image. Being static, it is usable in the
    // lambda without a capture.
    printed = &image;
    testing::internal::CaptureStdout();
    RunTestProgram([] {
        PrintExitReport(*printed);
        return 0;
    });
    return testing::internal::GetCapturedStdout();
}

// One name as stored in the file, in code page bytes, and the text expected for it on a terminal
// with or without UTF-8.
struct NameCase {
    const char* what;
    std::string name;
    bool utf8;
    std::string shown;  // before the padding
};

}  // namespace

TEST(ExitReportName, TheProgramPrintsItsOwnBytesWithControlsAsQuestionMarks) {
    char field[kReportNameFieldSize];
    // The literal is split after the first byte because a hex escape takes in every hex digit that
    // follows, and the letter e is one. The same split recurs in the names below.
    FormatReportName(
        "\x9E"
        "e\x1B\n\x7F\xFF",
        field);
    // Six characters and 34 spaces fill the 40 columns. The bytes 9E and FF pass unchanged at this
    // step; only 1B, 0A and 7F are replaced.
    EXPECT_EQ(std::string(field),
              "\x9E"
              "e???\xFF" +
                  std::string(34, ' '));
}

TEST(ExitReportName, UnprintableBytesBecomeQuestionMarksAndLettersFollowTheTerminal) {
    // Each unprintable byte becomes one question mark, so the column count holds. Bytes are never
    // taken as UTF-8 on input: C3 B5 C3 A9 gives three question marks and the letter that A9
    // stands for in the code page.
    const std::vector<NameCase> cases = {
        {"plain ASCII", "Kim 2", false, "Kim 2"},
        {"an escape sequence", "\x1B[2J\x1B]0;owned\x07", true, "?[2J?]0;owned?"},
        {"control characters",
         "a\tb\rc\nd\x04"
         "e\x7F",
         true, "a?b?c?d?e?"},
        {"Czech letters in UTF-8",
         "\x80"
         "ert \xA9"
         "\xA1"
         "zek",
         true,
         "\xC4\x8C"
         "ert \xC5\x99\xC3\xAD"
         "zek"},
        {"Czech letters without UTF-8",
         "\x80"
         "ert",
         false, "?ert"},
        {"code page bytes that are no letters", "\xB0\xC4\xFF\xAC\x9B", true, "????\xC5\xA0"},
        {"UTF-8 from elsewhere is read as the code page", "\xC3\xB5\xC3\xA9", true, "???\xC5\x99"},
        {"empty", "", true, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool utf8 : {c.utf8}) {
            const std::string field = Field(c.name, utf8);
            EXPECT_EQ(field.substr(0, c.shown.size()), c.shown);
            // The width is counted in characters, since a two-byte letter still takes one column
            // on the terminal.
            EXPECT_EQ(Characters(field), size_t{kReportNameColumns});
            // Everything after the shown text must be spaces; for the empty name that is the whole
            // field.
            EXPECT_EQ(field.find_first_not_of(' ', c.shown.size()), std::string::npos);
            for (char ch : field) {
                EXPECT_FALSE(uint8_t(ch) < 0x20 || uint8_t(ch) == 0x7F) << int(uint8_t(ch));
            }
        }
    }
}

TEST(ExitReportName, ALongestNameOfTwoByteLettersFitsTheField) {
    const std::string name(39, '\x9E');
    const std::string field = Field(name, true);
    // 39 letters of two bytes and one padding space make 79 bytes, yet still 40 columns.
    EXPECT_EQ(field.size(), 39u * 2 + 1);
    EXPECT_EQ(Characters(field), size_t{kReportNameColumns});
}

TEST_F(ExitReportTest, TheReportIsPrintedInItsExactFormat) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    // The report takes the first row of each table, in the order Kill, Alive, Tasks. The third
    // table keeps its default row here, which prints as an empty name with score 0.
    image.tables[0].rows[0] = ScoreRow("Kim", 512000, 9, 40);
    image.tables[1].rows[0] = ScoreRow(
        "\x9E"
        "eha\x1B[31m",
        -15000, 0, 3);
    image.tables[0].rows[0].check = 0x10;  // printed as stored, plus the table's constant
    // Has to be set before the report is printed: the UTF-8 locale is what makes the stored byte
    // 9E come out as the pair C5 98.
    Config().environment = {{"LANG", "cs_CZ.UTF-8"}};
    const std::string out = PrintedReport(image);
    // The name fills 40 columns and the score ends ten characters later, minus sign included.
    // "Kim" gets 37 spaces; the second name shows nine characters and gets 31, although it takes
    // ten bytes.
    const std::string expected =
        "Thank you for playing KWADOX2... :-)\n\n"
        "If you're registered user for competition Best KWADOX Players and you want\n"
        "to take part with your current scores, please  write down following values :\n\n"
        "Kill  : Kim" +
        std::string(37, ' ') +
        "    512000   (CRC 4B1D9E37)\n\n"
        "Alive : \xC5\x98"
        "eha?[31m" +
        std::string(31, ' ') +
        "    -15000   (CRC 7562FA82)\n\n"
        "Tasks : " +
        std::string(40, ' ') +
        "         0   (CRC 4AB4A630)\n\n"
        "What you have to do with it is described in documentation file, if you don't\n"
        "have this file, try to get it and register yourself ....\n"
        "Actual version of best players table can be found on WWW on address\n"
        "<Secret address>. If you'll have some troubles finding table\n"
        "you can try to contact me at E-Mail address\n\n"
        "                       kwadox2-players@example.org";
    EXPECT_EQ(out, expected);
}

TEST_F(ExitReportTest, ShortCheckValuesArePaddedWithSpaces) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.tables[2].rows[0] = ScoreRow("T", 7);
    // The sum wraps around at 32 bits, which is how so large a stored value comes out as three
    // digits.
    image.tables[2].rows[0].check = 0xD180BEA3u;  // 0xABC once the table's constant is added
    const std::string out = PrintedReport(image);
    // The check value is right-aligned in eight places, so ABC has five spaces of padding after
    // the usual one, and no leading zeros.
    EXPECT_NE(out.find("Tasks : T" + std::string(39, ' ') + "         7   (CRC      ABC)\n\n"),
              std::string::npos)
        << out;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The player's name in the menu: its limits, the glyph test and Backspace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/menu_screens.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "pc/cpu.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using NameEntryTest = FrontendTest;

// Copies the name up to its terminating zero, so the result does not change with later edits.
std::string Name() {
    return ScoreImage.playerName;
}

// The cast keeps codes above 7Fh in the range 128 to 255 where char is signed. A refused character
// does not stop the loop; those after it are still offered.
void Add(const std::string& text) {
    for (char c : text) AddNameCharacter(uint8_t(c));
}

std::vector<uint8_t> Screen() {
    return ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

struct LimitCase {
    const char* what;
    std::string typed;
    std::string kept;
};

}  // namespace

TEST_F(NameEntryTest, CharactersStopAtTheLengthTheWidthAndTheFont) {
    // Static, so that the lambda below can use the list without a capture. Some literals are split
    // because a hex escape takes in every hex digit after it: without the break, the 'd' after
    // \xB0 would become part of the number. In the second case fifteen 'm's are still below the
    // width limit, so a sixteenth is added and passes it, and the seventeenth is refused.
    static const std::vector<LimitCase> cases = {
        {"39 characters at most", std::string(45, 'i'), std::string(39, 'i')},
        {"the width test comes before the character is added", std::string(20, 'm'),
         std::string(16, 'm')},
        {"just below 136 pixels one more fits", std::string(22, 'a') + "ab",
         std::string(22, 'a') + "a"},
        {"characters without a glyph are skipped",
         "A~b{c\xB0"
         "d\xFF",
         "Abcd"},
        {"the wide control glyph is accepted, then the field is full",
         "ab\x04"
         "cd",
         "ab\x04"},
        {"the font's Czech letters are accepted", "\x80\x87\xA8", "\x80\x87\xA8"},
    };
    RunTestProgram([] {
        PrepareMenu();
        for (const LimitCase& c : cases) {
            SCOPED_TRACE(c.what);
            // The name is global and would carry over from the case before. Ending it at its first
            // byte is enough to make it empty.
            ScoreImage.playerName[0] = '\0';
            Add(c.typed);
            EXPECT_EQ(Name(), c.kept);
            // The name must leave at least one byte of the field for its terminating zero.
            EXPECT_LT(Name().size(), size_t{kNameSize});
        }
        return 0;
    });
}

TEST_F(NameEntryTest, TheNameIsDrawnWithTheCursorBehindIt) {
    RunTestProgram([] {
        PrepareMenu();
        // The panel is drawn before typing, so that the field is black and any other colour in it
        // comes from the name or the cursor.
        DrawMenuPanel(ScoreImage, ScoreImage.playerName);
        Add("Ab");
        const uint16_t width = TextWidth("Ab", &GlobalFont);
        // The glyphs in yellow and blue on the black field, the lemming just behind them.
        bool lettered = false;
        for (uint8_t pixel : ScreenRect(kNameX, kNameY, kNameX + width - 1, kNameY + 6)) {
            EXPECT_TRUE(pixel == 16 || pixel == 14 || pixel == 9) << int(pixel);
            lettered |= pixel == 14;
        }
        EXPECT_TRUE(lettered);
        bool cursor = false;
        // The cursor moves with the text: it is looked for in the five columns from width + 8 to
        // width + 12, where one pixel that is not black is enough.
        for (uint8_t pixel : ScreenRect(width + 8, kNameY, width + 12, kNameY + 7)) {
            cursor |= pixel != 16;
        }
        EXPECT_TRUE(cursor);
        return 0;
    });
}

TEST_F(NameEntryTest, BackspaceRemovesTheLastCharacterAndNothingWhenEmpty) {
    RunTestProgram([] {
        PrepareMenu();
        DrawMenuPanel(ScoreImage, ScoreImage.playerName);
        Add("Wo");
        DeleteNameCharacter();
        EXPECT_EQ(Name(), "W");
        // The removed glyph and the old cursor are gone: right of the new cursor all black.
        const uint16_t width = TextWidth("W", &GlobalFont);
        // The cursor behind "W" ends at width + 12, so this strip begins right after it. It covers
        // ground where the 'o' and the cursor behind "Wo" stood, and would show what Backspace
        // failed to erase.
        for (uint8_t pixel : ScreenRect(width + 13, kNameY, width + 21, kNameY + 7)) {
            EXPECT_EQ(pixel, 16);
        }
        DeleteNameCharacter();
        EXPECT_EQ(Name(), "");
        // The name is already empty at this point, so the next Backspace has nothing to remove and
        // the whole screen must stay as it is.
        const std::vector<uint8_t> before = Screen();
        DeleteNameCharacter();
        EXPECT_EQ(Name(), "");
        EXPECT_EQ(Screen(), before) << "Backspace on an empty name changed the screen";
        return 0;
    });
}

TEST_F(NameEntryTest, TypedKeysEditTheNameThroughTheMenu) {
    std::vector<ScriptEvent> events;
    uint32_t t = 400;
    // The name grows to "kim", goes back to "ki", then becomes "ki " and "ki x". Space is thus an
    // ordinary character of the name here.
    for (const char* key : {"k", "i", "m", "Backspace", "Space", "x"}) {
        Press(events, t, key);
        t += 150;
    }
    TypeCode(events, t, 0x9E);  // a Czech capital R with caron
    t += 150;
    Press(events, t, "Esc");
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(Name(), "ki x\x9E");
}

TEST_F(NameEntryTest, OnlyAnEditOfTheNameClicks) {
    RunTestProgram([] {
        PrepareMenu();
        EXPECT_EQ(SoundCardPresent, 1);
        struct Step {
            const char* what;
            void (*edit)();
            bool clicks;
        };
        // The steps build on each other and their order matters: the refused '~' leaves the 'a' in
        // place, so the next Backspace has one letter to remove and the last one has none.
        const Step steps[] = {
            {"Backspace on the empty name", [] { DeleteNameCharacter(); }, false},
            {"a letter", [] { AddNameCharacter('a'); }, true},
            {"a character without a glyph", [] { AddNameCharacter('~'); }, false},
            {"Backspace", [] { DeleteNameCharacter(); }, true},
            {"Backspace again on the empty name", [] { DeleteNameCharacter(); }, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            while (!IsSampleFinished()) WaitForInterrupt();
            // The loop above has waited for the sound of the step before to end. Without that
            // wait, its click could be taken for one made by this edit.
            step.edit();
            EXPECT_EQ(!IsSampleFinished(), step.clicks);
        }
        RemoveSoundIrq();
        return 0;
    });
}

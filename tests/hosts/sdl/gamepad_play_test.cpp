// SPDX-License-Identifier: GPL-2.0-or-later
// The program played with a gamepad: in the menu the d-pad changes the level and the height
// and X the kind of game; a virtual game controller starts a game from the menu, moves the
// first piece to the left wall with the d-pad held and drops it with B; the well then shows it
// against the left wall, and nothing where it would have fallen untouched. The same with the
// player's bindings from a file: Left on the keyboard's A and Drop on a shoulder button. With
// the pad alone, the letter picker types a name that the game's result takes into its table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/main_program.h"
#include "game/playfield.h"
#include "hosts/sdl/gamepad_input.h"
#include "hosts/sdl/input_bindings.h"
#include "hosts/sdl/keyboard_input.h"
#include "pc/host_api/host_io.h"
#include "tests/hosts/sdl/virtual_pad.h"
#include "tests/support/game_player.h"
#include "tests/support/score_fixture.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

namespace {

// The pad of the running test and the translator its changes go through.
GamepadTranslator* g_translator;
std::unique_ptr<VirtualPad> g_pad;

// Each test plays with one virtual pad plugged in, its changes reaching the machine's keys.
class GamepadPlayTest : public TestDirectory {
  protected:
    void SetUp() override {
        ResetTestConfig();
        ResetProgramImage();  // each test plays a freshly loaded program
        TestDirectory::SetUp();
        if (!support_.ok()) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
        g_translator = &translator_;
        g_pad = std::make_unique<VirtualPad>();
        ASSERT_TRUE(g_pad->attached()) << SDL_GetError();
    }
    void TearDown() override {
        g_pad.reset();
        TestDirectory::TearDown();
    }

    GamepadSupport support_;
    GamepadTranslator translator_{{PostKey, ReleaseAllKeys}};
};

// At `at_ms`, the button goes down or up and the change reaches the machine.
ScriptEvent PadAt(uint32_t at_ms, SDL_GameControllerButton button, bool pressed) {
    return At(at_ms, [button, pressed] {
        g_pad->SetButton(button, pressed);
        PumpGamepadEvents(g_translator);
    });
}

// A press of `button` at `at_ms`, held for 50 ms, added to `events`.
void PressAt(uint32_t at_ms, SDL_GameControllerButton button, std::vector<ScriptEvent>* events) {
    events->push_back(PadAt(at_ms, button, true));
    events->push_back(PadAt(at_ms + 50, button, false));
}

std::string WellText(const Well& well) {
    std::string text;
    for (int row = 0; row < kWellRows; ++row) {
        for (int column = 0; column < kWellColumns; ++column) {
            text += well[row * kWellColumns + column] ? 'X' : '.';
        }
        text += '\n';
    }
    return text;
}

// The first piece's cells, as they lie in the well at rest: in the bottom rows, the leftmost
// in column 0, and none right of the spawn column's left half.
void ExpectAgainstTheLeftWall(const Well& well, uint8_t kind) {
    int cells = 0;
    bool at_left_wall = false;
    bool far_right = false;
    for (int row = 0; row < kWellRows; ++row) {
        for (int column = 0; column < kWellColumns; ++column) {
            if (!well[row * kWellColumns + column]) continue;
            ++cells;
            at_left_wall |= column == 0;
            far_right |= column >= 4;
            EXPECT_GE(row, kWellRows - 4) << WellText(well);
        }
    }
    EXPECT_EQ(cells, kPieceCells) << "piece kind " << int(kind) << "\n" << WellText(well);
    EXPECT_TRUE(at_left_wall) << WellText(well);
    EXPECT_FALSE(far_right) << WellText(well);
}

Well g_well;
uint8_t g_kind;

// Starts a game with the pad's A, then plays its first piece with `moves` (from 4500 ms on);
// the well is read at 8000 ms.
void PlayFirstPiece(std::vector<ScriptEvent> moves) {
    g_well = {};
    std::vector<ScriptEvent> events = {
        At(100, [] { PumpGamepadEvents(g_translator); }),  // the pad is plugged in
        PadAt(500, SDL_CONTROLLER_BUTTON_A, true),         // past the title
        PadAt(550, SDL_CONTROLLER_BUTTON_A, false),
        PadAt(2500, SDL_CONTROLLER_BUTTON_A, true),  // the menu starts a game
        PadAt(2550, SDL_CONTROLLER_BUTTON_A, false),
        At(4400, [] { g_kind = CurrentPiece.kind; }),
    };
    events.insert(events.end(), moves.begin(), moves.end());
    events.push_back(At(8000, [] { g_well = ReadWell(TestDisplay().pixels, CurrentPiece); }));
    RunTestProgram(KwadoxMain, events, 8500);
}

TEST_F(GamepadPlayTest, APieceMovedLeftWithTheDpadAndDroppedWithBLiesAgainstTheLeftWall) {
    PlayFirstPiece({
        PadAt(4500, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),  // held: the key repeats
        PadAt(6500, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false),
        PadAt(6600, SDL_CONTROLLER_BUTTON_B, true),
        PadAt(6900, SDL_CONTROLLER_BUTTON_B, false),
    });
    ExpectAgainstTheLeftWall(g_well, g_kind);
}

// The keyboard of the running test, and an SDL key event for it.
KeyboardTranslator* g_keyboard;

ScriptEvent HostKeyAt(uint32_t at_ms, SDL_Scancode scancode, bool pressed) {
    return At(at_ms, [scancode, pressed] {
        SDL_Event event = {};
        event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        g_keyboard->Handle(event);
        g_keyboard->Flush();
    });
}

TEST_F(GamepadPlayTest, WithLeftBoundToAAndDropToAShoulderThePieceLiesAgainstTheLeftWall) {
    const std::string text = "# mine\nleft = A\ndrop = Pad rightshoulder\n";
    WriteFileBytes("bindings.conf", std::vector<uint8_t>(text.begin(), text.end()));
    std::vector<std::string> problems;
    const InputBindings bindings = LoadBindings("bindings.conf", &problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    translator_.SetBindings(bindings);
    KeyboardTranslator keyboard({PostKey, ReleaseAllKeys}, bindings);
    g_keyboard = &keyboard;
    PlayFirstPiece({
        HostKeyAt(4500, SDL_SCANCODE_A, true),  // held: the game's Left repeats
        HostKeyAt(6500, SDL_SCANCODE_A, false),
        PadAt(6600, SDL_CONTROLLER_BUTTON_B, true),  // no longer a drop: nothing happens
        PadAt(6650, SDL_CONTROLLER_BUTTON_B, false),
        PadAt(6700, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
        PadAt(7000, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false),
    });
    ExpectAgainstTheLeftWall(g_well, g_kind);
}

TEST_F(GamepadPlayTest, ANameTypedWithTheLetterPickerGoesIntoTheTable) {
    // Every row of the Kill table below any score a game makes, so that the game's enters it.
    ScoreFile image;
    SetDefaultScoreFile(image);
    for (uint8_t row = 0; row < kTableRows; ++row) image.tables[0].rows[row] = ScoreRow("", -1);
    WriteFileBytes(kScoreFileName, SealedScoreFile(image));
    static std::string typed;
    static std::string placed;
    std::vector<ScriptEvent> events = {At(100, [] { PumpGamepadEvents(g_translator); })};
    PressAt(500, SDL_CONTROLLER_BUTTON_A, &events);  // past the title
    // The picker's grid starts at A: "BANJO" is right, left, then on the grid's rows.
    const SDL_GameControllerButton presses[] = {
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  // the picker
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_A,  // B
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_A,  // A
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_A,  // N
        SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_A,  // J
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_A,      // O
        SDL_CONTROLLER_BUTTON_START,  // closed
        SDL_CONTROLLER_BUTTON_A,      // a game
    };
    uint32_t at_ms = 2500;
    for (SDL_GameControllerButton button : presses) {
        PressAt(at_ms, button, &events);
        at_ms += 150;
    }
    events.push_back(At(at_ms + 500, [] { typed = ScoreImage.playerName; }));
    PressAt(at_ms + 2000, SDL_CONTROLLER_BUTTON_BACK, &events);  // the game ends at once
    events.push_back(At(at_ms + 20000, [] { placed = ScoreImage.tables[0].rows[0].name; }));
    RunTestProgram(KwadoxMain, events, at_ms + 20500);

    EXPECT_EQ(typed, "BANJO");
    EXPECT_EQ(placed, "BANJO");
}

TEST_F(GamepadPlayTest, InTheMenuTheDpadChangesLevelAndHeightAndXTheKindOfGame) {
    struct Choices {
        int mode, level, height;
    };
    static Choices before;
    static Choices after;

    auto choices = [] { return Choices{ScoreImage.mode, ScoreImage.level, ScoreImage.height}; };
    std::vector<ScriptEvent> events = {
        At(100, [] { PumpGamepadEvents(g_translator); }),  // the pad is plugged in
        At(2400, [choices] { before = choices(); }),
        At(4800, [choices] { after = choices(); }),
    };
    PressAt(500, SDL_CONTROLLER_BUTTON_A, &events);  // past the title
    const SDL_GameControllerButton presses[] = {
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_X,
    };
    uint32_t at_ms = 2500;
    for (SDL_GameControllerButton button : presses) {
        PressAt(at_ms, button, &events);
        at_ms += 250;
    }
    RunTestProgram(KwadoxMain, events, 5000);

    ASSERT_EQ(before.mode, 0) << "a first start plays Kill";
    EXPECT_EQ(after.level, before.level + 1);
    EXPECT_EQ(after.height, before.height + 2);
    EXPECT_EQ(after.mode, 1);
}

}  // namespace

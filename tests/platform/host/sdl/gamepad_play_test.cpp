// A game played with a gamepad: a virtual game controller starts a game from the menu, moves
// the first piece to the left wall with the d-pad held and drops it with B; the well then
// shows it against the left wall, and nothing where it would have fallen untouched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/main_program.h"
#include "game/playfield.h"
#include "platform/host/sdl/gamepad_input.h"
#include "platform/pc/host_api/host_io.h"
#include "tests/platform/host/sdl/virtual_pad.h"
#include "tests/support/game_player.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

namespace {

class GamepadPlayTest : public TestDirectory {
  protected:
    void SetUp() override {
        ResetTestConfig();
        TestDirectory::SetUp();
    }
};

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

TEST_F(GamepadPlayTest, APieceMovedLeftWithTheDpadAndDroppedWithBLiesAgainstTheLeftWall) {
    GamepadSupport support;
    if (!support.ok()) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    static GamepadTranslator* translator;
    static std::unique_ptr<VirtualPad> pad;
    static Well well;
    static uint8_t kind;
    GamepadTranslator pad_keys({PostKey, ReleaseAllKeys});
    translator = &pad_keys;
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->attached()) << SDL_GetError();
    well = {};

    // Each change of the pad reaches the machine through the translator at its time.
    auto set = [](uint32_t at_ms, SDL_GameControllerButton button, bool pressed) {
        return At(at_ms, [button, pressed] {
            pad->SetButton(button, pressed);
            PumpGamepadEvents(translator);
        });
    };
    std::vector<ScriptEvent> events = {
        At(100, [] { PumpGamepadEvents(translator); }),  // the pad is plugged in
        set(500, SDL_CONTROLLER_BUTTON_A, true),         // past the title
        set(550, SDL_CONTROLLER_BUTTON_A, false),
        set(2500, SDL_CONTROLLER_BUTTON_A, true),  // the menu starts a game
        set(2550, SDL_CONTROLLER_BUTTON_A, false),
        At(4400, [] { kind = CurrentPiece.kind; }),
        set(4500, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),  // held: the key repeats
        set(6500, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false),
        set(6600, SDL_CONTROLLER_BUTTON_B, true),
        set(6900, SDL_CONTROLLER_BUTTON_B, false),
        At(8000, [] { well = ReadWell(TestDisplay().pixels, CurrentPiece); }),
    };
    RunTestProgram(KwadoxMain, events, 8500);
    pad.reset();

    // The first piece's cells, as they lie in the well at rest: in the bottom rows, the
    // leftmost in column 0, and none right of the spawn column's left half.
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

}  // namespace

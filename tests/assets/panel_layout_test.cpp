// SPDX-License-Identifier: GPL-2.0-or-later
// The panels meet the drawing code: the menu panel's buttons, fields and name rows sit where
// the menu draws into them, the side panel leaves the thermometer column, the tombstone box and
// the candle flame in the colours the game paints there, and the key help leaves room for the
// key texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/pictures.h"
#include "frontend/menu_screens.h"
#include "picture_view.h"

namespace {

// The menu panel is drawn at (2, 2), the side panel at (209, 3), the key help at (6, 143).
constexpr int kMenuLeft = 2, kMenuTop = 2;
constexpr int kSideLeft = 209, kSideTop = 3;
constexpr int kHelpLeft = 6, kHelpTop = 143;

// A picture copied into a screen-sized image at its place, so the checks read screen pixels.
class Screen {
  public:
    Screen(const uint8_t* picture, int left, int top)
        : left_(left),
          top_(top),
          w_(PictureW(picture)),
          h_(PictureH(picture)),
          pixels_(picture + 4, picture + 4 + w_ * h_) {}
    uint8_t At(int x, int y) const { return pixels_[(y - top_) * w_ + x - left_]; }
    void Put(int x, int y, uint8_t v) { pixels_[(y - top_) * w_ + x - left_] = v; }
    bool operator==(const Screen& other) const { return pixels_ == other.pixels_; }

    // The button code's press and release: the face moves one pixel down and right, the
    // frame is redrawn in the pressed colours; then back.
    void ShiftDownRight(int x1, int y1, int x2, int y2) {
        for (int y = y2; y >= y1; --y) {
            for (int x = x1; x <= x2; ++x) Put(x + 1, y + 1, At(x, y));
        }
    }
    void ShiftUpLeft(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) Put(x - 1, y - 1, At(x, y));
        }
    }
    void Frame(int x, int y, int w, int h, uint8_t light, uint8_t dark) {
        for (int j = y + 1; j <= y + h - 1; ++j) Put(x, j, light);
        Put(x + 1, y + 1, light);
        Put(x + 1, y + h - 1, light);
        for (int i = x + 1; i <= x + w - 1; ++i) Put(i, y, light);
        for (int j = y + 1; j <= y + h - 1; ++j) Put(x + w, j, dark);
        Put(x + w - 1, y + 1, dark);
        Put(x + w - 1, y + h - 1, dark);
        for (int i = x + 1; i <= x + w - 1; ++i) Put(i, y + h, dark);
    }

  private:
    int left_, top_, w_, h_;
    std::vector<uint8_t> pixels_;
};

struct MenuButton {
    int id, x, y, w, h;
};

const MenuButton kButtons[] = {{1, 7, 98, 18, 12},   {2, 86, 98, 13, 12},   {3, 101, 98, 13, 12},
                               {4, 174, 98, 13, 12}, {5, 174, 112, 13, 12}, {6, 184, 59, 18, 12},
                               {7, 4, 60, 24, 23}};

void ExpectArea(const Screen& s, int x1, int y1, int x2, int y2, uint8_t colour, const char* what) {
    int wrong = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) wrong += s.At(x, y) != colour;
    }
    EXPECT_EQ(wrong, 0) << what << ": pixels not in colour " << int(colour);
}

TEST(MenuPanelTest, IsOpaqueSoItReplacesTheHighScoreDisplay) {
    const Screen menu(MenuPanelPicture, kMenuLeft, kMenuTop);
    int transparent = 0;
    for (int y = 2; y <= 190; ++y) {
        for (int x = 2; x <= 208; ++x) transparent += menu.At(x, y) == 0;
    }
    EXPECT_EQ(transparent, 0);
}

TEST(MenuPanelTest, ButtonFramesAreTheReleasedButtonColours) {
    const Screen menu(MenuPanelPicture, kMenuLeft, kMenuTop);
    for (const MenuButton& b : kButtons) {
        SCOPED_TRACE(b.id);
        Screen redrawn = menu;
        redrawn.Frame(b.x, b.y, b.w, b.h, 30, 26);
        EXPECT_TRUE(redrawn == menu);
    }
}

TEST(MenuPanelTest, PressingAndReleasingAButtonLeavesItAsDrawn) {
    const Screen menu(MenuPanelPicture, kMenuLeft, kMenuTop);
    for (const MenuButton& b : kButtons) {
        if (b.id == 7) continue;  // the start button is never shown pressed
        SCOPED_TRACE(b.id);
        Screen clicked = menu;
        clicked.ShiftDownRight(b.x + 2, b.y + 2, b.x + b.w - 2, b.y + b.h - 2);
        clicked.Frame(b.x, b.y, b.w, b.h, 26, 28);
        EXPECT_FALSE(clicked == menu);
        clicked.ShiftUpLeft(b.x + 2, b.y + 2, b.x + b.w - 2, b.y + b.h - 2);
        clicked.Frame(b.x, b.y, b.w, b.h, 30, 26);
        EXPECT_TRUE(clicked == menu);
    }
}

TEST(MenuPanelTest, FieldsShowTheColoursTheMenuPaintsThem) {
    const Screen menu(MenuPanelPicture, kMenuLeft, kMenuTop);
    ExpectArea(menu, 8, 113, 46, 122, 7, "game kind field");
    ExpectArea(menu, 69, 113, 148, 122, 7, "level field");
    ExpectArea(menu, 191, 100, 203, 122, 16, "height gauge");
    // The name (clipped to the field), its lemming cursor and the erasing behind it.
    ExpectArea(menu, 5, 138, kNameFieldRight, 147, 16, "name field");
    EXPECT_NE(menu.At(kNameFieldRight + 1, kNameY), 16) << "the name field ends here";
}

TEST(MenuPanelTest, BestPlayerRowsAreClearPanel) {
    const Screen menu(MenuPanelPicture, kMenuLeft, kMenuTop);
    ExpectArea(menu, 34, 158, kBestNamesRight, 188, 7, "best players' names");
}

TEST(SidePanelTest, ThermometerColumnAndTombstoneBoxMatchTheGame) {
    const Screen side(SidePanelPicture, kSideLeft, kSideTop);
    ExpectArea(side, 220, 13, 223, 114, 16, "thermometer column");
    ExpectArea(side, 260, 154, 293, 166, 25, "tombstone box");
}

TEST(SidePanelTest, ShowsTheFirstFlameAndEveryFlameFitsItsSurroundings) {
    const Screen side(SidePanelPicture, kSideLeft, kSideTop);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(side.At(236 + x, 159 + y), PixelAt(FlamePictures[0], x, y)) << x << "," << y;
        }
    }
    // The flames' outer ring is the panel's own ground, so no frame leaves a seam.
    for (int i = 1; i < 5; ++i) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 9; ++x) {
                if (x > 0 && x < 8 && y > 0 && y < 13) continue;
                EXPECT_EQ(PixelAt(FlamePictures[i], x, y), side.At(236 + x, 159 + y))
                    << "flame " << i << " at " << x << "," << y;
            }
        }
    }
}

TEST(HelpPictureTest, LeavesTheKeyTextsOnPlainPanel) {
    const Screen help(HelpPicture, kHelpLeft, kHelpTop);
    ExpectArea(help, 52, 152, 109, 190, 0, "key texts");
}

}  // namespace

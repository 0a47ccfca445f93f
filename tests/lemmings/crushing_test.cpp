// SPDX-License-Identifier: GPL-2.0-or-later
// Lemmings crushed by a locked piece or a filled board: the splat picture, the cry and its
// wait, the erasing, the blood, and the list and count afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/pictures.h"
#include "game/playfield.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"
#include "pc/host_api/machine_config.h"
#include "runtime/dos_bios.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "tests/lemmings/well_fixture.h"

namespace {

constexpr uint32_t kSplatSeed = 77;

// The splat picture SplatLemming will choose next with the random generator seeded by
// kSplatSeed, and the seed put back.
const uint8_t* NextSplatPicture() {
    SeedRandom(kSplatSeed);
    const uint8_t* picture = SplatPictures[RandomBelow(3)];
    SeedRandom(kSplatSeed);
    return picture;
}

struct Place {
    int x;
    int y;
};

// Where a splat picture stands for a lemming at (x, y).
Place SplatPlace(const uint8_t* picture, int x, int y) {
    const uint16_t px = uint16_t(x + 2 - PictureWidth(picture) / 2);
    uint16_t py = uint16_t(y + 2 - PictureHeight(picture) / 2);
    if (py > 199) py = 0;
    return {px, py};
}

bool AnySplatShownFor(int x, int y) {
    for (const uint8_t* picture : SplatPictures) {
        const Place place = SplatPlace(picture, x, y);
        if (PictureShown(place.x, place.y, picture)) return true;
    }
    return false;
}

// Whether the screen differs from `before` inside the cell (column, row).
bool CellChanged(const std::vector<uint8_t>& before, int column, int row) {
    const uint8_t* screen = FrameBuffer();
    for (int y = 8 * row; y < 8 * row + 8; ++y) {
        for (int x = kWellLeft + 9 * column; x < kWellLeft + 9 * column + 9; ++x) {
            if (screen[y * kScreenWidth + x] != before[y * kScreenWidth + x]) return true;
        }
    }
    return false;
}

// Whether the lemming box at (x, y) lies on a cell.
bool InCell(int x, int y, int column, int row) {
    return x >= kWellLeft + 9 * column && x < kWellLeft + 9 * column + 9 && y >= 8 * row &&
           y < 8 * row + 8;
}

}  // namespace

// Two of three lemmings crushed by one lock: only the newer one gets the splat picture, the
// cry and its wait; both are erased and bleed on the cubes under them; the one in between
// stays. Without a splat buffer there is no picture, and the rest is the same.
TEST(CrushTest, TwoCrushedInOneCall) {
    for (const bool withBuffer : {true, false}) {
        Playfield board = Board({"..........", "XXXXXXXXXX"});
        const Place older = {120, 176};   // column 0
        const Place middle = {150, 176};  // column 3
        const Place newer = {180, 176};   // column 7
        bool splatSeenAtNewer = false;
        bool splatSeenAtOlder = true;
        bool lemmingsShownDuringWait = false;
        const uint8_t* picture = nullptr;
        RunInWell(
            [&] {
                if (withBuffer) SplatBackground = FarAlloc(kSplatBackgroundSize);
                DrawBoard(board);
                AddLemming(board, uint8_t(older.x), uint8_t(older.y), 0);
                Lemming* kept = AddLemming(board, uint8_t(middle.x), uint8_t(middle.y), 8);
                AddLemming(board, uint8_t(newer.x), uint8_t(newer.y), 3);
                DrawAllLemmings(true);
                const std::vector<uint8_t> before = ScreenCopy();
                // A piece locks over the oldest and the newest lemming.
                PlayfieldCell(board, 0, 22) = CellCube;
                PlayfieldCell(board, 7, 22) = CellCube;
                picture = NextSplatPicture();
                const uint16_t start = TickCount();
                EXPECT_EQ(RemoveCrushedLemmings(), 2);
                const uint16_t waited = TicksBetween(start, TickCount());
                EXPECT_GE(waited, 4);  // one wait of 5 ticks for the one cry, not two
                EXPECT_LE(waited, 6);
                EXPECT_EQ(LemmingCount, 1);
                EXPECT_EQ(ListedLemmings(), std::vector<Lemming*>{kept});
                EXPECT_EQ(kept->next, nullptr);
                EXPECT_TRUE(BoxBlack(newer.x, newer.y));
                EXPECT_TRUE(BoxBlack(older.x, older.y));
                EXPECT_TRUE(LemmingShown(middle.x, middle.y, 8));
                EXPECT_TRUE(CellChanged(before, 7, 23));  // blood under the newer one
                EXPECT_TRUE(CellChanged(before, 0, 23));  // and under the older one
                EXPECT_FALSE(CellChanged(before, 3, 23));
                EXPECT_FALSE(AnySplatShownFor(newer.x, newer.y));
            },
            {At(100, [&] {
                const Place place = SplatPlace(picture, newer.x, newer.y);
                splatSeenAtNewer = PictureShown(place.x, place.y, picture);
                splatSeenAtOlder = AnySplatShownFor(older.x, older.y);
                lemmingsShownDuringWait = LemmingShown(middle.x, middle.y, 8);
            })});
        EXPECT_EQ(splatSeenAtNewer, withBuffer);
        EXPECT_FALSE(splatSeenAtOlder);
        EXPECT_TRUE(lemmingsShownDuringWait);
    }
}

// With every cell filled, as at the end of a task or a game, every lemming is removed: one
// wait for the first, and the list ends empty.
TEST(CrushTest, FilledBoardRemovesEveryLemming) {
    Playfield board = Board({"..........", "..X...X...", "XXXXXXXXXX"});
    const Place places[] = {{115, 176}, {133, 176}, {160, 168}, {170, 176}, {200, 176}};
    RunInWell([&] {
        SplatBackground = FarAlloc(kSplatBackgroundSize);
        DrawBoard(board);
        for (const Place& place : places) {
            AddLemming(board, uint8_t(place.x), uint8_t(place.y), 1);
        }
        DrawAllLemmings(true);
        ASSERT_EQ(LemmingCount, 5);
        for (uint8_t& cell : board.cells) cell = CellCube;
        const uint16_t start = TickCount();
        EXPECT_EQ(RemoveCrushedLemmings(), 5);
        EXPECT_LE(TicksBetween(start, TickCount()), 6);
        EXPECT_EQ(LemmingList, nullptr);
        EXPECT_EQ(LemmingCount, 0);
        EXPECT_TRUE(BoxBlack(160, 168));
        EXPECT_TRUE(BoxBlack(115, 176));
        EXPECT_TRUE(BoxBlack(200, 176));
        // Nothing is left to crush.
        EXPECT_EQ(RemoveCrushedLemmings(), 0);
    });
}

// A lemming that no solid cell overlaps is not crushed; any one corner of the 5 x 8 box
// over a solid cell is enough.
TEST(CrushTest, AnyCornerOfTheBoxOverASolidCell) {
    struct Case {
        const char* name;
        uint8_t column;
        uint8_t row;
        bool crushed;
    };
    // The lemming stands at x = 149..153 (columns 3 and 4), y = 176..183 (row 22).
    const Case cases[] = {
        {"nothing over it", 0, 22, false},   {"its own cell", 3, 22, true},
        {"the next column", 4, 22, true},    {"the row above", 3, 21, false},
        {"the column beyond", 5, 22, false}, {"a rock", 4, 22, true},
    };
    for (const Case& c : cases) {
        Playfield board = Board({"..........", "XXXXXXXXXX"});
        RunInWell([&] {
            Lemming* lemming = AddLemming(board, 149, 176, 0);
            PlayfieldCell(board, c.column, c.row) = c.name[2] == 'r' ? CellRock : CellCube;
            if (!c.crushed && c.column == 0) PlayfieldCell(board, 0, 22) = CellEmpty;
            EXPECT_EQ(IsLemmingCrushed(lemming), c.crushed) << c.name;
            EXPECT_EQ(lemming->crushed, c.crushed ? 1 : 0) << c.name;
        });
    }
}

// Whether pixel (x, y) is a non-zero pixel of `picture` drawn at (left, top).
bool OnPicture(int x, int y, const uint8_t* picture, int left, int top) {
    const int dx = x - left;
    const int dy = y - top;
    const int width = PictureWidth(picture);
    return dx >= 0 && dx < width && dy >= 0 && dy < PictureHeight(picture) &&
           PicturePixels(picture)[dy * width + dx] != 0;
}

// The splat picture stands centred on the lemming while the cry lasts; taking it away puts
// back the screen under it as it was grabbed with the living lemmings erased (they are
// drawn again at their next step). Besides that, only the dead lemming's own pixels go
// black, and blood appears only on the cells under its feet, never in row 23 (the floor).
TEST(SplatTest, PictureComesAndGoesLeavingOnlyTheDeathBehind) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Place lemming;
        bool bleeds;
    };
    std::vector<std::string> topRows(24, "..........");
    topRows[1] = "...XX.....";
    const std::vector<Case> cases = {
        {"on the floor", {}, {150, 184}, false},
        {"on a cube", {"...XX.....", ".........."}, {146, 168}, true},
        {"on the top row", topRows, {148, 0}, true},
    };
    for (const Case& c : cases) {
        Playfield board = Board(c.rows);
        const uint8_t* picture = nullptr;
        bool shownDuringCry = false;
        RunInWell(
            [&] {
                SplatBackground = FarAlloc(kSplatBackgroundSize);
                PaintPattern();
                DrawBoard(board);
                const Place at = c.lemming;
                Lemming* lemming = AddLemming(board, uint8_t(at.x), uint8_t(at.y), 9);
                Lemming* neighbour = AddLemming(board, uint8_t(at.x + 6), uint8_t(at.y), 2);
                DrawAllLemmings(true);
                const std::vector<uint8_t> before = ScreenCopy();
                picture = NextSplatPicture();
                const Place place = SplatPlace(picture, at.x, at.y);
                SplatLemming(lemming, true);
                EXPECT_EQ(lemming->standing, 0);
                EXPECT_EQ(PieceRedrawEnabled, 1) << c.name;
                const uint8_t* screen = FrameBuffer();
                const int footRow = at.y / 8 + 1;
                int bloodPixels = 0;
                for (int y = 0; y < kScreenHeight; ++y) {
                    for (int x = 0; x < kScreenWidth; ++x) {
                        const int i = y * kScreenWidth + x;
                        const bool inSplat = x >= place.x && x < place.x + PictureWidth(picture) &&
                                             y >= place.y && y < place.y + PictureHeight(picture);
                        const bool underFeet = InCell(x, y, (at.x - 115) / 9, footRow) ||
                                               InCell(x, y, (at.x + 4 - 115) / 9, footRow);
                        if (OnPicture(x, y, LemmingPictures[9], at.x, at.y) ||
                            (inSplat && OnPicture(x, y, LemmingPictures[2], at.x + 6, at.y))) {
                            EXPECT_EQ(screen[i], 16) << c.name << " " << x << "," << y;
                        } else if (underFeet && screen[i] != before[i]) {
                            ++bloodPixels;
                        } else {
                            EXPECT_EQ(screen[i], before[i]) << c.name << " " << x << "," << y;
                        }
                    }
                }
                EXPECT_EQ(bloodPixels > 0, c.bleeds) << c.name;
                StepLemming(neighbour);
                EXPECT_TRUE(LemmingShown(at.x + 7, at.y, 3)) << c.name;
            },
            {At(100, [&] {
                const Place place = SplatPlace(picture, c.lemming.x, c.lemming.y);
                shownDuringCry = PictureShown(place.x, place.y, picture) && PieceRedrawEnabled == 0;
            })});
        EXPECT_TRUE(shownDuringCry) << c.name;
    }
}

// The screen under the largest splat picture fits the buffer the main program allocates.
TEST(SplatTest, EverySplatPictureFitsTheBackgroundBuffer) {
    for (const uint8_t* picture : SplatPictures) {
        EXPECT_LE(4 + PictureWidth(picture) * PictureHeight(picture), kSplatBackgroundSize);
    }
}

// The splat's cry on a sound card: the death waits until the cry has played (a bit over half
// a second). A card that takes the cry but never ends its transfer (the settings name a DMA
// channel the card does not use) does not hold the game: the wait gives up shortly after the
// cry should have ended, and the death goes on to its end.
TEST(SplatTest, CryIsWaitedForOnlyAsLongAsItCanLast) {
    struct Case {
        const char* name;
        uint16_t settingsDma;  // the card itself uses channel 1
        uint16_t leastTicks;
        uint16_t mostTicks;
    };
    const Case cases[] = {
        {"a working card", 1, 9, 12},
        {"a card that never ends the transfer", 3, 9, 16},
    };
    for (const Case& c : cases) {
        Playfield board = Board({"..........", "XXXXXXXXXX"});
        uint16_t waited = 0;
        bool ended = false;
        Config().sound_card.dma = 1;
        const int status = RunInWell(
            [&] {
                SoundConfig = {0x220, 7, c.settingsDma, 2};
                SoundEffectsOn = 1;
                ProbeSoundCard();
                ASSERT_EQ(SoundCardPresent, 1);
                InstallSoundIrq(nullptr);
                DrawBoard(board);
                Lemming* lemming = AddLemming(board, 150, 8 * 22, 0);
                DrawAllLemmings(true);
                const uint16_t start = TickCount();
                SplatLemming(lemming, true);
                waited = TicksBetween(start, TickCount());
                EXPECT_TRUE(BoxBlack(150, 8 * 22)) << c.name;
                ended = true;
                RemoveSoundIrq();
                FreeTransferBuffer();
            },
            {}, 30000);
        SoundCardPresent = 0;
        SoundEffectsOn = 0;
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_TRUE(ended) << c.name;
        EXPECT_GE(waited, c.leastTicks) << c.name;
        EXPECT_LE(waited, c.mostTicks) << c.name;
    }
}

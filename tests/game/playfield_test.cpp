// SPDX-License-Identifier: GPL-2.0-or-later
// The well and the pieces: shapes, turns, the fit test, locking, starting rows, full rows.
#include "game/playfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "tests/support/board_text.h"

namespace {

using Cells = std::set<std::pair<int, int>>;  // (column, row)

// A set drops order and merges equal cells, so two shapes compare equal when they cover the same
// cells. Two offsets that coincide would leave three cells and fail against a picture of four.
Cells Absolute(const PieceShape& shape, int column, int row) {
    Cells cells;
    for (const CellOffset& cell : shape) cells.insert({column + cell.dx, row + cell.dy});
    return cells;
}

// Cells of a picture whose top row is `top`, columns starting at `left`.
Cells Picture(const std::vector<std::string>& rows, int left, int top) {
    Cells cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // Only 'X' makes a cell; any other character is a gap. Picture({"X.", "XX"}, 4, 0)
            // gives (4,0), (4,1) and (5,1).
            if (rows[r][c] == 'X') cells.insert({left + int(c), top + int(r)});
        }
    }
    return cells;
}

// RotatePiece turns a shape in place, so the tests turn a copy and keep PieceShapes as the
// reference to compare with. A PieceShape is an array and cannot be assigned, hence the element
// copy.
void CopyShape(uint8_t kind, PieceShape& shape) {
    std::copy(PieceShapes[kind], PieceShapes[kind] + kPieceCells, shape);
}

// Shared by the fit tests, so it is const: a test that changes cells first takes its own copy.
const Playfield kEmptyBoard = Board({});

}  // namespace

// Every spawn shape drawn as the player sees it at column 5, row 0.
TEST(PieceShapesTest, SpawnShapesAtTheSpawnPlace) {
    struct Case {
        uint8_t kind;
        std::vector<std::string> picture;  // starting at column 3, row 0
    };
    // The pictures start two columns left of the spawn column, so the origin is the third
    // character of the first row. "XXXX" for kind 4 therefore means columns 3 to 6, offsets -2 to
    // 1.
    const Case cases[] = {
        {0, {".XX.", "..X.", "..X."}}, {1, {".XX.", ".XX."}}, {2, {".XXX", "..X."}},
        {3, {".XX.", "..XX"}},         {4, {"XXXX"}},         {5, {".X..", ".XXX"}},
        {6, {"..XX", ".XX."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Absolute(PieceShapes[c.kind], kSpawnColumn, kSpawnRow), Picture(c.picture, 3, 0))
            << "kind " << int(c.kind);
    }
}

TEST(RotatePieceTest, ForwardIsAQuarterTurnCounterClockwise) {
    PieceShape shape;
    CopyShape(2, shape);  // XOX / .X. : the stem points down
    // The expected cells follow (dx, dy) -> (dy - 1, -dx): a counter-clockwise turn with y
    // pointing down, then one column left. The stem (0, 1) goes to (0, 0), and the bar's right end
    // (1, 0) goes to (-1, -1).
    RotatePiece(shape, kRotateForward);
    // The stem now points right, the bar stands one column left of the origin, one cell
    // above the origin's row.
    EXPECT_EQ(Absolute(shape, 5, 1), Picture({"X.", "XX", "X."}, 4, 0));

    // The bar's offsets (-2..1, 0) become (-1, 2..-1). With the origin in row 1 that is column 4,
    // rows 0 to 3, so the whole bar can be drawn in the picture.
    CopyShape(4, shape);
    RotatePiece(shape, kRotateForward);
    EXPECT_EQ(Absolute(shape, 5, 1), Picture({"X", "X", "X", "X"}, 4, 0));
}

// Back is tried from each of the four orientations a kind passes through, not just from the spawn
// shape, because the turn also shifts the piece and an inverse could be right for one orientation
// only.
TEST(RotatePieceTest, FourTurnsGiveTheSpawnShapeAndBackUndoesForward) {
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        PieceShape shape;
        CopyShape(kind, shape);
        const Cells spawn = Absolute(shape, 0, 0);
        for (int turn = 1; turn <= 4; ++turn) {
            PieceShape before;
            std::copy(shape, shape + kPieceCells, before);
            RotatePiece(shape, kRotateForward);
            PieceShape back;
            std::copy(shape, shape + kPieceCells, back);
            RotatePiece(back, kRotateBack);
            EXPECT_EQ(Absolute(back, 0, 0), Absolute(before, 0, 0)) << int(kind) << " " << turn;
        }
        // Same offsets in the same order, not just the same cells.
        for (uint8_t i = 0; i < kPieceCells; ++i) {
            // The inner loop has made four forward turns, so `shape` must equal the table entry
            // here. The step (dx, dy) -> (dy - 1, -dx) applied four times gives (dx, dy) again,
            // shift included.
            EXPECT_EQ(shape[i].dx, PieceShapes[kind][i].dx);
            EXPECT_EQ(shape[i].dy, PieceShapes[kind][i].dy);
        }
        RotatePiece(shape, kRotateForward);
        RotatePiece(shape, kRotateBack);
        EXPECT_EQ(Absolute(shape, 0, 0), spawn);
    }
}

// The offsets change places, (-1, 0) becoming (-1, 1) for example, so only the covered cells are
// compared. Without the shift of one column in the turn, the square would move one column right.
TEST(RotatePieceTest, TheSquareMapsOntoItself) {
    PieceShape shape;
    CopyShape(1, shape);
    RotatePiece(shape, kRotateForward);
    EXPECT_EQ(Absolute(shape, 5, 0), Absolute(PieceShapes[1], 5, 0));
}

TEST(PieceFitsTest, WallsFloorAndCells) {
    PieceShape bar;
    CopyShape(4, bar);  // columns c - 2 .. c + 1
    // The well has columns 0 to 9. At column 1 the bar would cover -1 to 2 and at column 9 it
    // would cover 7 to 10; columns 2 and 8 are the outermost that fit, touching the walls.
    EXPECT_FALSE(PieceFits(1, 5, bar, kEmptyBoard));
    EXPECT_TRUE(PieceFits(2, 5, bar, kEmptyBoard));
    EXPECT_TRUE(PieceFits(8, 5, bar, kEmptyBoard));
    EXPECT_FALSE(PieceFits(9, 5, bar, kEmptyBoard));
    EXPECT_TRUE(PieceFits(5, 23, bar, kEmptyBoard));
    EXPECT_FALSE(PieceFits(5, 24, bar, kEmptyBoard));

    // Row 24 never holds a piece, whatever its cells hold.
    Playfield noFloor = kEmptyBoard;
    // With the floor's codes cleared in the copy, a check of cell contents alone would let the bar
    // in, so the refusal has to come from the row number.
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(noFloor, c, kFloorRow) = 0;
    EXPECT_FALSE(PieceFits(5, 24, bar, noFloor));

    // Board puts its last line in row 23, so the rock is at column 6 of that row. The bar covers
    // columns 5 to 8 at column 7 and hits it; at column 3 it covers 1 to 4 and passes.
    const Playfield rock = Board({"......R..."});
    EXPECT_FALSE(PieceFits(7, 23, bar, rock));
    EXPECT_TRUE(PieceFits(3, 23, bar, rock));
    EXPECT_TRUE(PieceFits(7, 22, bar, rock));
}

TEST(PieceFitsTest, CellsAboveTheWellAlwaysFitButNotBeyondTheWalls) {
    PieceShape bar;
    CopyShape(4, bar);
    RotatePiece(bar, kRotateForward);  // column c - 1, rows r - 1 .. r + 2
    Playfield full = Board(std::vector<std::string>(24, "XXXXXXXXXX"));
    // Only row 0 is open. At row -2 the bar's lowest cell is in row 0 and fits; at row -1 it
    // reaches row 1 and meets a cube.
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(full, c, 0) = CellEmpty;
    EXPECT_TRUE(PieceFits(5, -2, bar, full));  // rows -3 .. 0
    EXPECT_FALSE(PieceFits(5, -1, bar, full));
    EXPECT_FALSE(PieceFits(0, -3, bar, kEmptyBoard));  // above the well, left of the wall
    EXPECT_TRUE(PieceFits(1, -3, bar, kEmptyBoard));
}

TEST(PieceFitsTest, ATurnIntoTheWallIsRefused) {
    PieceShape bar;
    CopyShape(4, bar);
    RotatePiece(bar, kRotateForward);  // vertical in column c - 1
    // The upright bar stands in column 0, against the wall. RotatePiece itself knows nothing of
    // the board, so a caller has to ask PieceFits about the turned shape before keeping it.
    EXPECT_TRUE(PieceFits(1, 5, bar, kEmptyBoard));
    RotatePiece(bar, kRotateForward);  // horizontal again: columns c - 2 .. c + 1, row r + 1
    EXPECT_FALSE(PieceFits(1, 5, bar, kEmptyBoard));
    EXPECT_FALSE(PieceFits(9, 5, bar, kEmptyBoard));
}

TEST(LockPieceTest, WritesCubesAndDropsCellsAboveTheWell) {
    PieceShape bar;
    CopyShape(4, bar);
    RotatePiece(bar, kRotateForward);  // column 4, rows -1 .. 2 at (5, 0)
    Playfield board = kEmptyBoard;
    LockPiece(5, 0, bar, board);
    int cubes = 0;
    // Counting over the whole array, not just column 4, also finds a cube that the cell in row -1
    // might have left somewhere else on the board.
    for (uint8_t cell : board.cells) cubes += cell == CellCube;
    EXPECT_EQ(cubes, 3);
    for (uint8_t r = 0; r <= 2; ++r) EXPECT_EQ(PlayfieldCell(board, 4, r), CellCube);
    // The origin (5, 0) is not one of the turned bar's cells, so locking must leave it empty.
    EXPECT_EQ(PlayfieldCell(board, 5, 0), CellEmpty);
}

TEST(RowFullnessTest, CountsRocksAndIgnoresOtherCodes) {
    const Playfield board = Board({
        "XXXXXXXXXX",
        "XRXRXRXXXX",
        "RRRRRRRRRR",
        "XXXXX.XXXX",
    });
    // A full row gives 1 plus its number of rocks, and a row with a gap gives 0. Three rocks give
    // 4 and ten give 11, so a caller learns from one value both that the row is full and how many
    // rocks it holds.
    EXPECT_EQ(RowFullness(20, board), 1);
    EXPECT_EQ(RowFullness(21, board), 4);
    EXPECT_EQ(RowFullness(22, board), 11);
    EXPECT_EQ(RowFullness(23, board), 0);
    EXPECT_EQ(RowFullness(kFloorRow, board), 0);
    Playfield odd = Board({"XXXXXXXXXX"});
    // Code 7 is neither cube nor rock. One such cell makes the row count as not full, although no
    // cell in it is empty.
    PlayfieldCell(odd, 3, 23) = 7;
    EXPECT_EQ(RowFullness(23, odd), 0);
}

TEST(FillStartingRowsTest, HeightZeroIsAnEmptyWellOverTheFloor) {
    Playfield board;
    // The board starts full of rocks, so the empty rows and the floor found below can only come
    // from FillStartingRows itself.
    std::fill(board.cells, board.cells + kPlayfieldCells, CellRock);
    SeedRandom(1);
    FillStartingRows(board, 0);
    for (uint8_t r = 0; r < kWellRows; ++r) EXPECT_EQ(RowText(board, r), "..........");
    for (uint8_t c = 0; c < kWellColumns; ++c) EXPECT_EQ(PlayfieldCell(board, c, kFloorRow), 13);
}

TEST(FillStartingRowsTest, HeightTwentyThreeScattersCubesOverRowsOneToTwentyThree) {
    uint8_t* screen = FrameBuffer();
    // The screen is blanked first, because colour 0 at a cell's corner is taken below as the sign
    // that no cube was drawn there.
    std::fill(screen, screen + kScreenWidth * kScreenHeight, 0);
    Playfield board = {};
    SeedRandom(99);
    FillStartingRows(board, 23);
    EXPECT_EQ(RowText(board, 0), "..........");
    for (uint8_t r = 1; r < kWellRows; ++r) {
        int cubes = 0;
        for (uint8_t c = 0; c < kWellColumns; ++c) {
            const bool cube = PlayfieldCell(board, c, r) == CellCube;
            cubes += cube;
            // A cube is drawn in one of the piece colours 1..7 with its inner part 8 higher.
            const uint8_t frame = screen[(8 * r) * kScreenWidth + kWellLeft + 9 * c];
            const uint8_t inner = screen[(8 * r + 3) * kScreenWidth + kWellLeft + 9 * c + 4];
            if (cube) {
                EXPECT_GE(frame, 1);
                EXPECT_LE(frame, 7);
                EXPECT_EQ(inner, frame + 8);
            } else {
                EXPECT_EQ(frame, 0);
            }
        }
        // Each row gets seven draws, and draws of the same column fall together, so it holds one
        // to seven cubes. Seven is fewer than the ten columns, so no starting row can be full.
        EXPECT_GE(cubes, 1) << int(r);
        EXPECT_LE(cubes, 7) << int(r);
        EXPECT_EQ(RowFullness(r, board), 0);
    }
}

TEST(RandomBelowTest, SameSeedSameSequenceOnEveryPlatform) {
    SeedRandom(12345);
    std::vector<uint16_t> first;
    // Raw values are below 32768, so scaling by 32768 and dividing by 32768 returns them
    // unchanged.
    for (int i = 0; i < 8; ++i) first.push_back(RandomBelow(32768));
    // The generator's raw values for this seed; scripted runs depend on them never changing.
    const std::vector<uint16_t> expected = {21468, 9988, 22117, 3498, 16927, 16045, 19741, 12122};
    EXPECT_EQ(first, expected);
}

TEST(RandomBelowTest, ScalesIntoRangeEvenly) {
    SeedRandom(7);
    int counts[7] = {};
    for (int i = 0; i < 70000; ++i) {
        const uint16_t value = RandomBelow(7);
        // An assertion that stops the test, since a value of 7 or more would index past the end of
        // `counts`.
        ASSERT_LT(value, 7);
        ++counts[value];
    }
    for (int count : counts) {
        // 70000 draws over seven values average 10000 each, and 500 either way is allowed. The
        // fixed seed makes the outcome the same on every run.
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
    EXPECT_EQ(RandomBelow(1), 0);
}

TEST(RandomBelowTest, ScalesTheRawValueByMultiplyingNotByTakingARemainder) {
    // The raw values of seed 12345 (above) times 10, divided by 32768.
    SeedRandom(12345);
    std::vector<uint16_t> tenths;
    for (int i = 0; i < 8; ++i) tenths.push_back(RandomBelow(10));
    // The first raw value gives 21468 * 10 / 32768 = 6, where a remainder by 10 would give 8.
    EXPECT_EQ(tenths, (std::vector<uint16_t>{6, 3, 6, 1, 5, 4, 6, 3}));
    SeedRandom(12345);
    // The product needs 32 bits and the result, 42935, needs all 16 unsigned bits, so neither may
    // be cut to a signed 16-bit value.
    EXPECT_EQ(RandomBelow(65535), uint16_t(21468u * 65535u / 32768u));
}

TEST(FillStartingRowsTest, RowsTopDownSevenDrawsEachInColoursOneToSeven) {
    // A game started from the same seed must give the same board: the draws go row by row
    // from the highest filled row down, colour j = 1..7 within a row, the later colour
    // winning a column drawn twice.
    uint8_t* screen = FrameBuffer();
    std::fill(screen, screen + kScreenWidth * kScreenHeight, 0);
    Playfield board = {};
    SeedRandom(2024);
    FillStartingRows(board, 5);

    // The same seed replays the draws, and the loop below rebuilds the board from them. An extra,
    // missing or reordered draw in FillStartingRows would move the later cubes.
    SeedRandom(2024);
    uint8_t expected[kWellRows][kWellColumns] = {};
    for (uint8_t r = 19; r <= 23; ++r) {
        // A column drawn twice still uses up a draw, so each row takes exactly seven and the next
        // row starts at a fixed place in the sequence.
        for (uint8_t colour = 1; colour <= 7; ++colour) expected[r][RandomBelow(10)] = colour;
    }
    for (uint8_t r = 0; r < kWellRows; ++r) {
        for (uint8_t c = 0; c < kWellColumns; ++c) {
            const uint8_t colour = expected[r][c];
            EXPECT_EQ(PlayfieldCell(board, c, r), colour ? CellCube : CellEmpty) << int(r);
            const int x = kWellLeft + 9 * c, y = 8 * r;
            EXPECT_EQ(screen[y * kScreenWidth + x], colour) << int(c) << "," << int(r);
            // Offset (7, 6) is the last face pixel of a 9 x 8 cube with a one-pixel frame, so it
            // has the brighter colour, 8 above the frame's.
            EXPECT_EQ(screen[(y + 6) * kScreenWidth + x + 7], colour ? colour + 8 : 0);
        }
    }
}

TEST(DrawPieceTest, CubesInTheKindsColoursWithoutTheCellsAboveTheWell) {
    uint8_t* screen = FrameBuffer();
    // Colour 50 is neither a cube colour nor the 0 that ErasePiece leaves, so untouched pixels can
    // be told from drawn and erased ones.
    std::fill(screen, screen + kScreenWidth * kScreenHeight, 50);
    PieceShape bar;
    CopyShape(4, bar);
    RotatePiece(bar, kRotateForward);  // column 4, rows -1 .. 2 at (5, 0)
    DrawPiece(5, 0, bar, 5);
    const int x = kWellLeft + 9 * 4;
    for (int y = 0; y < 24; ++y) {
        const bool edge = y % 8 == 0 || y % 8 == 7;
        EXPECT_EQ(screen[y * kScreenWidth + x], 5) << y;
        EXPECT_EQ(screen[y * kScreenWidth + x + 8], 5) << y;
        EXPECT_EQ(screen[y * kScreenWidth + x + 4], edge ? 5 : 13) << y;
    }
    EXPECT_EQ(screen[24 * kScreenWidth + x], 50);
    EXPECT_EQ(screen[3 * kScreenWidth + x - 1], 50);
    EXPECT_EQ(screen[3 * kScreenWidth + x + 9], 50);

    ErasePiece(5, 0, bar);
    for (int y = 0; y < 24; ++y) {
        for (int dx = 0; dx < 9; ++dx) EXPECT_EQ(screen[y * kScreenWidth + x + dx], 0);
    }
    EXPECT_EQ(screen[24 * kScreenWidth + x], 50);
}

TEST(ShowNextPieceTest, EachKindCentredInTheBoxInItsTwoColours) {
    struct Case {
        uint8_t kind;
        int left, top, right, bottom;  // the picture's extent
    };
    const Case cases[] = {
        {0, 15, 39, 32, 62}, {1, 16, 41, 33, 56}, {2, 11, 43, 37, 58}, {3, 11, 43, 37, 58},
        {4, 7, 47, 42, 54},  {5, 12, 42, 38, 57}, {6, 12, 43, 38, 58},
    };
    uint8_t* screen = FrameBuffer();
    for (const Case& c : cases) {
        // The scan below accepts only 0 and the kind's two colours, so any 50 left inside the box
        // fails: ShowNextPiece has to clear the box before it draws.
        std::fill(screen, screen + kScreenWidth * kScreenHeight, 50);
        ShowNextPiece(c.kind);
        // Start values outside the screen, so the first piece pixel sets all four edges; if
        // nothing is drawn, they match no case.
        int left = 1000, top = 1000, right = -1, bottom = -1;
        int frame = 0, face = 0;
        for (int y = 35; y <= 65; ++y) {
            for (int x = 5; x <= 44; ++x) {
                const uint8_t p = screen[y * kScreenWidth + x];
                if (p == 0) continue;
                EXPECT_TRUE(p == c.kind + 1 || p == c.kind + 9) << int(c.kind) << " " << x;
                frame += p == c.kind + 1;
                face += p == c.kind + 9;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_EQ(left, c.left) << int(c.kind);
        EXPECT_EQ(top, c.top) << int(c.kind);
        EXPECT_EQ(right, c.right) << int(c.kind);
        EXPECT_EQ(bottom, c.bottom) << int(c.kind);
        // Four whole cubes of 9 x 8 pixels, each a 7 x 6 face in its frame.
        EXPECT_EQ(frame, 4 * (72 - 42)) << int(c.kind);
        EXPECT_EQ(face, 4 * 42) << int(c.kind);
        EXPECT_EQ(screen[4 * kScreenWidth + 4], 50);  // nothing outside the box
        EXPECT_EQ(screen[66 * kScreenWidth + 45], 50);
    }
}

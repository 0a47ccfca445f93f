/*
 * Plays Task games by reading the screen. A periodic check sends at most one key event: it answers
 * a briefing with Left, or for a new piece reads the well from the pixels, tries each turn and
 * column on a copy, scores the results and queues the taps that lead to the best one. Briefings
 * are spotted by their pixels and recorded once each. The scheduled actions hold a pointer to
 * their watcher or player, which must stay in place until the run ends, and a player's entry must
 * be set before its first briefing.
 */
#include "tests/tasks/task_player.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/playfield.h"
#include "lemmings/lemmings.h"
#include "tests/tasks/task_machine.h"

namespace {

std::vector<uint8_t> TitleArea(const DisplaySnapshot& display) {
    std::vector<uint8_t> area;
    for (int y = 30; y < 40; ++y) {
        area.insert(area.end(), display.pixels + y * 320 + 115, display.pixels + y * 320 + 205);
    }
    return area;
}

using Well = std::array<uint8_t, 250>;

bool Black(uint8_t colour) {
    return colour == 0 || colour == 16;
}

// A cube or a rock covers both side edges of its cell; a lemming (5 pixels wide) never
// does, nor does the falling piece, which is left out.
Well ReadWell(const DisplaySnapshot& display, const Piece& falling) {
    Well well = {};
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 10; ++c) {
            // The cell's left edge is x and its right edge x + 8, sampled on its fourth pixel
            // line: column 2 of row 1 is tested at (133, 11) and (141, 11).
            const int x = 115 + 9 * c, y = 8 * r + 3;
            well[r * 10 + c] =
                !Black(display.pixels[y * 320 + x]) && !Black(display.pixels[y * 320 + x + 8]);
        }
    }
    for (const CellOffset& cell : falling.cells) {
        const int r = falling.row + cell.dy;
        if (r >= 0) well[r * 10 + falling.column + cell.dx] = 0;
    }
    // Row 24 is a solid floor, which ends the drop search in Choose.
    for (int c = 0; c < 10; ++c) well[240 + c] = 1;
    return well;
}

int LockAndClear(Well& well, const PieceShape& cells, int column, int row) {
    for (const CellOffset& cell : cells) {
        if (row + cell.dy >= 0) well[(row + cell.dy) * 10 + column + cell.dx] = 1;
    }
    int removed = 0;
    // After a removal r stays put, because the row above has moved into it: with rows 22 and 23
    // full, row 23 is removed twice.
    for (int r = 23; r > 0 && removed < 4;) {
        bool full = true;
        for (int c = 0; c < 10; ++c) full = full && well[r * 10 + c];
        if (!full) {
            --r;
            continue;
        }
        ++removed;
        for (int k = r; k >= 1; --k) std::copy_n(&well[(k - 1) * 10], 10, &well[k * 10]);
        std::fill_n(&well[0], 10, 0);
    }
    return removed;
}

double Evaluate(const Well& well, int cleared) {
    int holes = 0, heights = 0, bumps = 0, previous = -1;
    for (int c = 0; c < 10; ++c) {
        int height = 0;
        bool roof = false;
        for (int r = 0; r < 24; ++r) {
            if (well[r * 10 + c]) {
                // The first filled cell from the top sets the height; free cells below it are
                // holes. Cells filled at rows 21 and 23 only give height 3 and one hole.
                if (!roof) height = 24 - r;
                roof = true;
            } else if (roof) {
                ++holes;
            }
        }
        heights += height;
        if (previous >= 0) bumps += std::abs(height - previous);
        previous = height;
    }
    return 0.76 * cleared - 0.36 * holes - 0.51 * heights - 0.18 * bumps;
}

struct Placement {
    int turns = 0;
    int column = kSpawnColumn;
};

Placement Choose(const Well& well, const Piece& piece) {
    Playfield playfield;
    std::copy(well.begin(), well.end(), playfield.cells);
    PieceShape shape;
    std::copy(piece.cells, piece.cells + kPieceCells, shape);
    Placement best;
    // Only a strictly better value replaces the best, so ties go to fewer turns, then to the
    // column further left. If nothing fits at row 1, the piece stays unturned in the spawn column.
    double bestValue = -1e9;
    for (int turns = 0; turns < 4; ++turns) {
        for (int column = 0; column < 10; ++column) {
            if (!PieceFits(int16_t(column), 1, shape, playfield)) continue;
            int row = 1;
            while (PieceFits(int16_t(column), int16_t(row + 1), shape, playfield)) ++row;
            Well after = well;
            // Evaluate takes the well by reference, so it sees the board after LockAndClear has
            // changed it.
            const double value = Evaluate(after, LockAndClear(after, shape, column, row));
            if (value > bestValue) {
                bestValue = value;
                best = {turns, column};
            }
        }
        RotatePiece(shape, kRotateForward);
    }
    return best;
}

constexpr uint8_t kLeftCode = 0x4B, kRightCode = 0x4D, kUpCode = 0x48, kSpaceCode = 0x39;

}  // namespace

bool ShowsBriefing(const DisplaySnapshot& display) {
    const uint8_t* pixels = display.pixels;
    // The offsets below assume a graphics picture 320 pixels wide, so other modes are turned down
    // first.
    if (display.mode != DisplayMode::kGraphics) return false;
    if (pixels[180 * 320 + 119] != 28 || pixels[4 * 320 + 200] != 28) return false;
    for (int y = 30; y < 40; ++y) {
        for (int x = 115; x < 205; ++x) {
            if (pixels[y * 320 + x] == 4) return true;
        }
    }
    return false;
}

void BriefingWatch::Add(std::vector<ScriptEvent>& events, uint32_t untilMs) {
    for (uint32_t at = 0; at < untilMs; at += 10) events.push_back(At(at, [this] { Look(); }));
}

void BriefingWatch::Look() {
    const DisplaySnapshot display = TestDisplay();
    const bool now = ShowsBriefing(display);
    // Only the change from hidden to showing counts, so a briefing that stays up over many looks
    // is kept once.
    if (now && !showing) {
        titles.push_back(TitleArea(display));
        SaveShot(display, name + "_briefing_" + std::to_string(titles.size()));
    }
    showing = now;
}

void Player::Add(std::vector<ScriptEvent>& events, uint32_t fromMs, uint32_t untilMs) {
    for (uint32_t at = fromMs; at < untilMs; at += 20) {
        events.push_back(At(at, [this] { Act(); }));
    }
}

void Player::Send(uint8_t code, bool pressed) {
    const bool grey = code != kSpaceCode;
    PostKey(code, grey, pressed, 0);
}

void Player::Act() {
    const size_t briefings = watch.titles.size();
    watch.Look();
    if (watch.titles.size() > briefings) linesAtBriefing.push_back(entry->lines);
    // The break goes out one call after its make, and this return comes before anything can refill
    // taps, so the front is still the key held down.
    if (keyDown) {
        Send(taps.front(), false);
        // Once dropped, the next piece at the top is a new one.
        if (taps.front() == kSpaceCode) planned = false;
        taps.erase(taps.begin());
        keyDown = false;
        return;
    }
    if (watch.showing) {
        // Replaces whatever was left of the last plan, so old moves don't reach the next piece.
        taps = {kLeftCode};
        planned = false;
    } else if (!planned && PieceRedrawEnabled && CurrentPiece.row == 0) {
        Plan();
        planned = true;
    }
    if (taps.empty()) return;
    Send(taps.front(), true);
    keyDown = true;
}

void Player::Plan() {
    const Placement place = Choose(ReadWell(TestDisplay(), CurrentPiece), CurrentPiece);
    taps.assign(size_t(place.turns), kUpCode);
    // Turns go first, then moves, then the drop. From column 4 to column 2 with one turn, the taps
    // are Up, Left, Left, Space.
    const int dx = place.column - CurrentPiece.column;
    taps.insert(taps.end(), size_t(std::abs(dx)), dx < 0 ? kLeftCode : kRightCode);
    taps.push_back(kSpaceCode);
}

// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the headless virtual PC, played through the real keyboard handler: scan
// codes in, the screen and the candidate entry out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "frontend/game_loop.h"
#include "frontend/main_program.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "game/random.h"
#include "game/score_events.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/memory.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"
#include "sound/sound_config.h"
#include "tests/support/game_player.h"
#include "tests/support/program_start.h"
#include "tests/support/test_machine.h"

namespace {

// --- The program: what the menu does around one game -----------------------------------

struct GameSettings {
    uint32_t seed;
    GameMode mode;
    uint8_t level;
    uint8_t height;
};

// One game and what it left.
struct GameRun {
    GameSettings settings;
    bool staleRequests = false;  // as a key held when the last game ended would leave them
    ScoreEntry entry = {};
    bool keysLeft = false;  // a key waiting after the game
    double returnedMs = 0;  // when GameLoop returned
    uint16_t returnedTicks = 0;
};

int PlayGame(GameRun& run) {
    SeedRandom(run.settings.seed);
    StartScreen();
    DrawPicture(209, 3, 1, SidePanelPicture);
    SetPalette(GamePalette);
    ShowDeadLemmings(42);
    // Nothing more can be allocated: no lemming comes into the well, so the score follows
    // from the pieces and rows alone.
    for (uint32_t block = 65536; block >= 16; block /= 2) {
        while (FarAlloc(block)) {
        }
    }
    InstallHeldKeyFilter();
    AnimationEnabled = 1;
    run.entry = ScoreEntry{};
    std::strcpy(run.entry.name, "Bot");
    run.entry.score = 4444;  // a stale result, replaced by the game's own
    if (run.staleRequests) {
        ControlFlags.MoveLeft = 1;
        ControlFlags.PauseRequest = 1;
        ControlFlags.RotateRequest = 1;
    }
    GameLoop(run.entry, run.settings.mode, run.settings.level, run.settings.height);
    run.returnedMs = MachineMs();
    run.returnedTicks = TickCount();
    run.keysLeft = KeyWaiting();
    return 0;
}

// Plays the game of `run` on the machine with `events`, stopped after `stopAfterMs`.
int RunGame(GameRun& run, const std::vector<ScriptEvent>& events, uint32_t stopAfterMs) {
    return RunTestProgram([&run] { return PlayGame(run); }, events, stopAfterMs);
}

constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kGrave = 0x29, kTab = 0x0F, kEnter = 0x1C,
                  kCtrl = 0x1D, kAlt = 0x38, kDel = 0x53;

void PostAt(std::vector<ScriptEvent>& events, uint32_t atMs, uint8_t code, bool pressed,
            bool extended = false) {
    events.push_back(At(atMs, [=] { PostKey(code, extended, pressed, 0); }));
}

bool HandlerInstalled() {
    return ReadVectorTable(kKeyboardVector) == &KeyboardHandler;
}

// --- The well as the screen shows it ---------------------------------------------------

std::string Picture(const Well& board) {
    std::string text;
    for (int r = 0; r < kWellRows; ++r) {
        for (int c = 0; c < kWellColumns; ++c) text += board[r * 10 + c] ? 'X' : '.';
        text += '\n';
    }
    return text;
}

// Whether the falling piece is drawn where it is (the game has begun).
bool PieceShown(const Piece& piece) {
    for (const CellOffset& cell : piece.cells) {
        const int x = kWellLeft + 9 * (piece.column + cell.dx);
        const int y = 8 * (piece.row + cell.dy);
        if (y >= 0 && FrameBuffer()[y * kScreenWidth + x] != piece.kind + 1) return false;
    }
    return true;
}

// --- The player -----------------------------------------------------------------------

struct FallInterval {
    uint8_t level;
    double ms;
};

// Watches CurrentPiece and the screen every 20 ms of machine time, keeps its own account of
// the score, the lines and the level, and plays well until it has cleared `lineTarget` rows;
// then it lets the pieces pile up until the game is over.
struct Player {
    uint16_t lineTarget = 20;
    std::string shotName = "game";
    // What the player expects.
    int32_t score = 0;
    uint16_t lines = 0;
    uint8_t level = 0;
    int pieces = 0;
    std::vector<FallInterval> intervals;
    int boardMismatches = 0;
    bool paused = false;
    bool pausedOnce = false;
    bool toggledSound = false;
    bool askedForBoss = false;
    int shots = 0;

    // What it saw.
    bool seen = false;
    Piece last = {};
    double lastRowMs = 0;
    bool lastRowTimed = false;
    Well board = {};
    bool over = false;
    double overMs = 0;
    KeyTaps keys;

    void Tap(double atMs, uint8_t code) { keys.Tap(atMs, code, 20); }

    static bool SameShape(const Piece& a, const Piece& b) {
        for (int i = 0; i < kPieceCells; ++i) {
            if (a.cells[i].dx != b.cells[i].dx || a.cells[i].dy != b.cells[i].dy) return false;
        }
        return a.kind == b.kind;
    }

    // The last piece came to rest and locked: its points, rows and the level rise.
    void Locked(bool compareScreen, const Piece& next) {
        ++pieces;
        score += RestPoints(last.row, 0, level);
        const int cleared = LockAndClear(board, last.cells, last.column, last.row);
        if (cleared > 0) score += 1745 << (cleared - 1);
        lines = uint16_t(lines + cleared);
        if (LevelRises(level, lines)) ++level;
        if (compareScreen) {
            const Well shown = ReadWell(FrameBuffer(), next);
            if (shown != board) {
                ++boardMismatches;
                ADD_FAILURE() << "piece " << pieces << " expected\n"
                              << Picture(board) << "shown\n"
                              << Picture(shown);
                board = shown;
            }
        }
    }

    void Plan(double now) {
        if (lines >= lineTarget) return;
        const Placement placement = ChoosePlacement(board, PieceShapes[CurrentPiece.kind], 2);
        double at = now + 20;
        for (uint8_t code : PlacementKeys(placement, kSpawnColumn)) {
            Tap(at, code);
            at += 40;
        }
    }

    // The extra keys of one game: a pause once lines count, the sound key, the boss key.
    void TryOtherKeys(double now) {
        if (!pausedOnce && lines >= 4 && !paused) {
            Tap(now + 20, kBackspace);
            paused = true;
            pausedOnce = true;
            pauseRow = kNotYet;
            pauseEndMs = now + 1000;
        } else if (!toggledSound && lines >= 6) {
            Tap(now + 20, kGrave);
            toggledSound = true;
            soundCheckMs = now + 100;
        } else if (!askedForBoss && lines >= 8) {
            Tap(now + 20, kTab);
            askedForBoss = true;
        }
    }

    static constexpr uint8_t kNotYet = 255;
    uint8_t pauseRow = kNotYet;
    bool endKeySent = false;
    bool afterPause = false;
    double pauseEndMs = 0;
    double soundCheckMs = 0;
    uint8_t musicBefore = 0;

    void Watch() {
        const double now = MachineMs();
        keys.SendDue(now);
        if (over) {
            // The game-over picture shows until a key is pressed.
            if (!endKeySent && now >= overMs + 2000) {
                SaveShot(TestDisplay(), shotName + "_over");
                Tap(now, kEnter);
                endKeySent = true;
            }
            return;
        }
        if (!HandlerInstalled()) {
            if (!seen) return;  // the game is still being set up
            // The top-out: the last piece seen locked, and the next one did not fit.
            Locked(false, CurrentPiece);
            over = true;
            overMs = now;
            return;
        }
        if (paused) {
            if (pauseRow == kNotYet) {
                if (!ControlFlags.PauseRequest) return;  // the key is on its way
                pauseRow = CurrentPiece.row;
            }
            EXPECT_EQ(CurrentPiece.row, pauseRow) << "the piece falls during the pause";
            if (now >= pauseEndMs) {
                score += PausePoints(level, lines);
                Tap(now, kBackspace);
                paused = false;
                // The fall step goes on from the middle of a tick: the next row comes
                // after 9 to 10 ticks, so its interval is not timed.
                lastRowTimed = false;
                afterPause = true;
            }
            return;
        }
        if (soundCheckMs > 0 && now >= soundCheckMs) {
            EXPECT_EQ(MusicOn, 0) << "the sound key switches the music off";
            EXPECT_EQ(SoundEffectsOn, 0) << "and the effects";
            Tap(now, kGrave);
            soundCheckMs = -1;
        }
        const Piece piece = CurrentPiece;
        if (!seen && !PieceShown(piece)) return;  // the first piece is not there yet
        const bool fresh = !seen || piece.row < last.row ||
                           (piece.row == last.row && piece.row == 0 && !SameShape(piece, last) &&
                            lines >= lineTarget);
        if (fresh) {
            if (seen) Locked(true, piece);
            if (!seen) board = ReadWell(FrameBuffer(), piece);
            seen = true;
            last = piece;
            lastRowTimed = false;
            lastRowMs = now;
            Plan(now);
            if (lines >= 10 && shots == 0) {
                SaveShot(TestDisplay(), shotName + "_in_progress");
                ++shots;
            }
            return;
        }
        if (keys.Empty() && piece.row >= 4) TryOtherKeys(now);
        if (piece.row == last.row + 1) {
            if (lastRowTimed) intervals.push_back({level, now - lastRowMs});
            lastRowTimed = !afterPause;
            afterPause = false;
            lastRowMs = now;
        }
        last = piece;
    }
};

std::vector<ScriptEvent> PlayerEvents(Player& player, uint32_t untilMs) {
    std::vector<ScriptEvent> events;
    for (uint32_t t = 20; t < untilMs; t += 20) {
        events.push_back(At(t, [&player] { player.Watch(); }));
    }
    return events;
}

// Redraws a panel value into a copy of the final screen and compares the field.
template <typename Draw>
bool FieldShows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Draw draw) {
    uint8_t* screen = FrameBuffer();
    std::vector<uint8_t> before(screen, screen + kScreenWidth * kScreenHeight);
    draw();
    bool same = true;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) same = same && screen[y * 320 + x] == before[y * 320 + x];
    }
    std::copy(before.begin(), before.end(), screen);
    return same;
}

class GamePlayTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetTestConfig();
        ResetProgramImage();
    }
};

}  // namespace

TEST_F(GamePlayTest, AKillGameFromTheFirstPieceToTheTopOut) {
    GameRun run = {{4242, kGameKill, 0, 0}};
    Player player;
    player.lineTarget = 24;
    player.shotName = "game_kill";
    const int status = RunGame(run, PlayerEvents(player, 20 * 60 * 1000), 20 * 60 * 1000);
    ScoreEntry& entry = run.entry;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(player.over);
    EXPECT_EQ(player.boardMismatches, 0);
    EXPECT_GE(player.lines, 24);
    EXPECT_GE(player.level, 2);
    EXPECT_TRUE(player.pausedOnce);

    // The entry holds what was played.
    EXPECT_STREQ(entry.name, "Bot");
    EXPECT_EQ(entry.lines, player.lines);
    EXPECT_EQ(entry.killed, 0);
    EXPECT_EQ(ReadScore(entry), player.score);
    EXPECT_EQ(entry.check, ScoreCheckValue(entry.score));
    EXPECT_FALSE(run.keysLeft);
    EXPECT_EQ(PanelWalkerFrame, 0);
    EXPECT_EQ(MusicOn, 1);
    EXPECT_EQ(SoundEffectsOn, 1);
    EXPECT_EQ(ControlFlags.BossRequest, 0);

    // The pace: 10 - level ticks a row (one tick is 65536 / 1193182 s).
    int timed[10] = {};
    for (const FallInterval& interval : player.intervals) {
        const double expected = (10 - interval.level) * 65536.0 * 1000.0 / 1193182.0;
        EXPECT_NEAR(interval.ms, expected, 25.0) << "level " << int(interval.level);
        ++timed[interval.level];
    }
    EXPECT_GT(timed[0], 50);
    EXPECT_GT(timed[1], 20);

    // The panel shows the final score, lines and level.
    EXPECT_TRUE(FieldShows(47, 5, 107, 12, [&] { ShowScore(entry.score); }));
    EXPECT_TRUE(FieldShows(47, 14, 107, 21, [&] { ShowLines(entry.lines); }));
    EXPECT_TRUE(FieldShows(44, 23, 107, 31, [&] { ShowLevel(player.level, kGameKill, 0); }));
}

TEST_F(GamePlayTest, AtLevelNineAPieceFallsARowEveryTick) {
    GameRun run = {{77, kGameAlive, 9, 0}};
    Player player;
    player.lineTarget = 0;  // only watches
    player.shotName = "game_alive_level_9";
    player.level = 9;
    player.score = StartBonus(9, 0);
    ASSERT_EQ(RunGame(run, PlayerEvents(player, 5 * 60 * 1000), 5 * 60 * 1000), 0);
    EXPECT_TRUE(player.over);
    EXPECT_EQ(player.boardMismatches, 0);
    EXPECT_EQ(ReadScore(run.entry), player.score);
    EXPECT_EQ(run.entry.lines, 0);
    ASSERT_GT(player.intervals.size(), 50u);
    for (const FallInterval& interval : player.intervals) {
        EXPECT_NEAR(interval.ms, 65536.0 * 1000.0 / 1193182.0, 25.0);
    }
}

namespace {

// Drops the first piece with Space the moment it appears, lets it go, and quits with Esc
// while the second one falls.
struct DropThenQuit {
    int state = 0;
    uint8_t firstKind = 0;
    uint8_t secondRowAtEsc = 0;
    void Watch() {
        if (!HandlerInstalled() && state != 3) return;
        switch (state) {
            case 0:
                if (CurrentPiece.row != 0 || !PieceShown(CurrentPiece)) return;
                firstKind = CurrentPiece.kind;
                PostKey(kScanSpace, false, true, 0);
                ++state;
                return;
            case 1:
                PostKey(kScanSpace, false, false, 0);
                ++state;
                return;
            case 2:
                if (CurrentPiece.row < 2) return;  // the second piece, falling
                secondRowAtEsc = CurrentPiece.row;
                PostKey(kEsc, false, true, 0);
                ++state;
                return;
            case 3:
                PostKey(kEsc, false, false, 0);
                ++state;
                return;
        }
    }
};

// The lowest row the spawn shape of `kind` reaches in an empty well, at column 5.
uint8_t RestRowInEmptyWell(uint8_t kind) {
    Playfield empty = {};
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(empty, c, kFloorRow) = CellFloor;
    PieceShape shape;
    std::copy(PieceShapes[kind], PieceShapes[kind] + kPieceCells, shape);
    uint8_t row = 0;
    while (PieceFits(kSpawnColumn, int16_t(row + 1), shape, empty)) ++row;
    return row;
}

uint8_t StatsPixel(int x, uint8_t kind) {
    return FrameBuffer()[(69 + 10 * kind + 5) * kScreenWidth + x];
}

}  // namespace

TEST_F(GamePlayTest, HoldingTheDropKeyPaysEveryStepAndEscEndsTheGameWithoutLockingThePiece) {
    GameRun run = {{5, kGameKill, 3, 0}};
    DropThenQuit dropper;
    std::vector<ScriptEvent> events;
    for (uint32_t t = 10; t < 20000; t += 10) events.push_back(At(t, [&] { dropper.Watch(); }));
    ASSERT_EQ(RunGame(run, events, 20000), 0);
    ASSERT_EQ(dropper.state, 4);
    const uint8_t rest = RestRowInEmptyWell(dropper.firstKind);
    // One drop step for every row fallen and one for the step on which it came to rest.
    const int32_t drop = (rest + 1) * DropPoints(3, 0);
    EXPECT_EQ(ReadScore(run.entry), StartBonus(3, 0) + drop + RestPoints(rest, 0, 3));
    EXPECT_EQ(run.entry.lines, 0);
    // The quit piece finished its fall step one row lower and was not locked: the statistics
    // count one piece of the first kind only, a bar of half the width.
    EXPECT_EQ(CurrentPiece.row, dropper.secondRowAtEsc + 1);
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        const bool counted = kind == dropper.firstKind;
        EXPECT_EQ(StatsPixel(5 + 52, kind), counted ? kind + 1 : 0) << int(kind);
        EXPECT_EQ(StatsPixel(5 + 53, kind), 0) << int(kind);
        EXPECT_EQ(StatsPixel(30, kind), counted ? kind + 9 : 0) << int(kind);
    }
}

TEST_F(GamePlayTest, AtHeightTwentyThreeTheGameMayEndBeforeTheFirstPiece) {
    // Most boards of height 23 have a cube of row 1 under the first piece's spawn place; the
    // game then ends before any piece is drawn, keeping the start bonus.
    bool anyPieceShown = false;
    std::vector<ScriptEvent> events;
    for (uint32_t t = 10; t < 15000; t += 10) {
        events.push_back(
            At(t, [&] { anyPieceShown |= HandlerInstalled() && PieceShown(CurrentPiece); }));
    }
    int endedAtOnce = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        GameRun run = {{seed, kGameKill, 4, 23}};
        anyPieceShown = false;
        CurrentPiece = Piece{};
        ASSERT_EQ(RunGame(run, events, 15000), 0);
        if (anyPieceShown) continue;
        ++endedAtOnce;
        EXPECT_EQ(ReadScore(run.entry), StartBonus(4, 23)) << seed;
        EXPECT_EQ(run.entry.lines, 0);
        if (endedAtOnce == 1) SaveShot(TestDisplay(), "game_over_at_height_23");
    }
    EXPECT_GE(endedAtOnce, 5);

    // The game-over picture over the curtain, its shadow three pixels down and right.
    const uint8_t* screen = FrameBuffer();
    const uint8_t* pixels = PicturePixels(GameOverPicture);
    const int w = PictureWidth(GameOverPicture), h = PictureHeight(GameOverPicture);
    int drawn = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (pixels[y * w + x] == 0) continue;
            EXPECT_EQ(screen[(67 + y) * kScreenWidth + 120 + x], pixels[y * w + x]);
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 500);
    // A curtain cube away from the picture: frame colour 27, face 28.
    EXPECT_EQ(screen[8 * 2 * kScreenWidth + kWellLeft], 27);
    EXPECT_EQ(screen[(8 * 2 + 3) * kScreenWidth + kWellLeft + 4], 28);
}

TEST_F(GamePlayTest, CtrlAltDelShowsTheSignatureAndEndsTheProgramAtOnce) {
    GameRun run = {{9, kGameKill, 0, 5}};
    bool restartSeen = false;
    std::vector<ScriptEvent> events;
    events.push_back(At(1400, [] { SaveShot(TestDisplay(), "game_kill_height_5"); }));
    PostAt(events, 1500, kCtrl, true);
    PostAt(events, 1520, kAlt, true);
    PostAt(events, 1540, kDel, true, true);
    events.push_back(At(30000, [&] { restartSeen = true; }));
    const int status = RunGame(run, events, 40000);
    EXPECT_EQ(status, kResetExitStatus);
    EXPECT_FALSE(restartSeen);  // it ended at once
    EXPECT_EQ(AnimationEnabled, 0);
    const DisplaySnapshot display = TestDisplay();
    const uint8_t* pixels = PicturePixels(SignaturePicture);
    const int w = PictureWidth(SignaturePicture), h = PictureHeight(SignaturePicture);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inside = x >= 106 && x < 106 + w && y >= 63 && y < 63 + h;
            const uint8_t expected = inside ? pixels[(y - 63) * w + x - 106] : 0;
            ASSERT_EQ(display.pixels[y * kScreenWidth + x], expected) << x << "," << y;
        }
    }
    SaveShot(display, "restart_signature");
}

TEST_F(GamePlayTest, SettingsBeyondTheMenusRangeAreHeldToItsLimits) {
    GameRun run = {{11, kGameAlive, 200, 250}};
    ASSERT_EQ(RunGame(run, {}, 5 * 60 * 1000), 0);
    EXPECT_GE(ReadScore(run.entry), StartBonus(9, 23));
    EXPECT_TRUE(FieldShows(44, 23, 107, 31, [] { ShowLevel(9, kGameAlive, 0); }));
}

namespace {

struct FirstSteps {
    bool shown = false;
    Piece atSpawn = {};
    uint8_t lowestRow = 0;
    bool moved = false;
};

}  // namespace

TEST_F(GamePlayTest, RequestsLeftFromBeforeTheGameDoNotReachItsFirstPiece) {
    GameRun run = {{21, kGameKill, 0, 0}};
    run.staleRequests = true;
    FirstSteps steps;
    std::vector<ScriptEvent> events;
    for (uint32_t t = 10; t < 3000; t += 10) {
        events.push_back(At(t, [&steps] {
            if (!HandlerInstalled()) return;
            if (!steps.shown) {
                if (!PieceShown(CurrentPiece)) return;
                steps.shown = true;
                steps.atSpawn = CurrentPiece;
            }
            steps.lowestRow = std::max(steps.lowestRow, CurrentPiece.row);
            steps.moved |= CurrentPiece.column != kSpawnColumn ||
                           !Player::SameShape(CurrentPiece, steps.atSpawn);
        }));
    }
    PostAt(events, 3000, kEsc, true);
    PostAt(events, 3030, kEsc, false);
    ASSERT_EQ(RunGame(run, events, 30000), 0);
    ASSERT_TRUE(steps.shown);
    EXPECT_FALSE(steps.moved);      // neither slid left nor turned
    EXPECT_GE(steps.lowestRow, 3);  // and not paused: it falls a row every 10 ticks
}

namespace {

// The BIOS tick count, read from its data area without a call into the machine.
uint16_t TicksInDataArea() {
    const uint8_t* count = PhysicalPointer(0x46C);
    return uint16_t(count[0] | count[1] << 8);
}

// Whether the game-over picture is on the screen at (120, 67).
bool GameOverShown() {
    const uint8_t* pixels = PicturePixels(GameOverPicture);
    const int w = PictureWidth(GameOverPicture), h = PictureHeight(GameOverPicture);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t pixel = pixels[y * w + x];
            if (pixel != 0 && FrameBuffer()[(67 + y) * kScreenWidth + 120 + x] != pixel) {
                return false;
            }
        }
    }
    return true;
}

struct GameOverCase {
    const char* name;
    bool key;        // Enter two seconds after the picture
    bool click;      // a click two seconds after the picture
    bool mouse;      // a mouse driver is there
    double shownMs;  // how long the picture stays; 0: the whole wait
};

}  // namespace

class GameOverWaitTest : public testing::TestWithParam<GameOverCase> {};

// The game-over picture stays until a key, a click with a mouse present, or 181 ticks
// (just under ten seconds); a click without a mouse ends nothing. No key is left over.
TEST_P(GameOverWaitTest, ThePictureStaysUntilAKeyAClickOrTenSeconds) {
    ResetTestConfig();
    ControlFlags = ControlFlagSet{};
    GameRun run = {{3, kGameKill, 0, 0}};
    const GameOverCase& c = GetParam();
    double seenMs = -1;  // when the picture was first seen
    uint16_t seenTicks = 0;
    MousePresent = 0;
    std::vector<ScriptEvent> events;
    PostAt(events, 2000, kEsc, true);
    PostAt(events, 2030, kEsc, false);
    for (uint32_t t = 2040; t < 8000; ++t) {
        events.push_back(At(t, [t, &c, &seenMs, &seenTicks] {
            if (seenMs < 0) {
                if (!HandlerInstalled() && GameOverShown()) {
                    seenMs = t;
                    seenTicks = TicksInDataArea();
                }
                return;
            }
            if (t != uint32_t(seenMs) + 2000) return;
            if (c.mouse) MousePresent = 1;
            if (c.key) {
                PostKey(kEnter, false, true, 0);
                PostKey(kEnter, false, false, 0);
            }
            if (c.click) MouseClicked = 1;
        }));
    }
    ASSERT_EQ(RunGame(run, events, 30000), 0);
    MousePresent = 0;
    ASSERT_GE(seenMs, 0);
    const double tick = 65536.0 * 1000.0 / 1193182.0;
    if (c.shownMs > 0) {
        EXPECT_NEAR(run.returnedMs - seenMs, c.shownMs, tick);
    } else {
        // The picture was seen within a millisecond of the wait's start.
        EXPECT_EQ(uint16_t(run.returnedTicks - seenTicks), 181);
    }
    EXPECT_EQ(MouseClicked, 0);
    EXPECT_FALSE(run.keysLeft);
}

INSTANTIATE_TEST_SUITE_P(Endings, GameOverWaitTest,
                         testing::Values(GameOverCase{"Time", false, false, true, 0},
                                         GameOverCase{"Key", true, false, false, 2000},
                                         GameOverCase{"Click", false, true, true, 2000},
                                         GameOverCase{"ClickWithoutMouse", false, true, false, 0}),
                         [](const testing::TestParamInfo<GameOverCase>& param) {
                             return std::string(param.param.name);
                         });

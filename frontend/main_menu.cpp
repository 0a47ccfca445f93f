// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/main_menu.h"

#include <algorithm>
#include <cstring>

#include "assets/palette.h"
#include "assets/samples.h"
#include "frontend/game_loop.h"
#include "frontend/menu_screens.h"
#include "frontend/replay_marks.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

ScoreFile ScoreImage;
ScoreEntry CandidateEntry;
uint8_t MenuAction = kActionNone;
uint8_t ShowingHighScores = 0;
uint8_t HighlightRow = kNoHighlight;
uint8_t HighlightMode = kGameKill;
uint16_t IdleStart = 0;
Button* ButtonList = nullptr;
ScoreTable OwnResults[kGameModeCount];
uint8_t OwnResultCount[kGameModeCount];

namespace {

constexpr uint16_t kPressMs = 100;  // how long a button stays pressed

// Character codes of the menu keys; a key without one has character 0.
constexpr uint8_t kExtendedKey = 0;
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kTabKey = 9;
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;
constexpr uint8_t kUpScanCode = 0x48;
constexpr uint8_t kDownScanCode = 0x50;
constexpr uint8_t kLeftScanCode = 0x4B;
constexpr uint8_t kRightScanCode = 0x4D;

// Erasing the old cursor after a character is added, and the removed glyph with the cursor
// after a deletion: columns from the name's width on, rows of the name field.
constexpr int16_t kAddEraseFrom = 8;
constexpr int16_t kAddEraseTo = 12;
constexpr int16_t kDeleteEraseFrom = 7;
constexpr int16_t kDeleteEraseTo = 21;

struct ButtonPlace {
    uint16_t x, y, w, h;
    uint8_t id;
};

// In the order of creation; each new one goes in front of the list, so it runs 1..7.
constexpr ButtonPlace kMenuButtons[] = {
    {4, 60, 24, 23, kActionStartGame},     {184, 59, 18, 12, kActionQuit},
    {174, 112, 13, 12, kActionHeightDown}, {174, 98, 13, 12, kActionHeightUp},
    {101, 98, 13, 12, kActionLevelUp},     {86, 98, 13, 12, kActionLevelDown},
    {7, 98, 18, 12, kActionNextMode},
};

bool InTaskMode() {
    return ScoreImage.mode == kGameTask;
}

// Task mode has no level or height to choose: "What...?" and an empty gauge, while the
// stored choices wait for the next mode.
void ShowLevelAndHeight() {
    if (InTaskMode()) {
        ShowLevelChoice(kTaskLevelIndex);
        ShowHeightGauge(0);
    } else {
        ShowLevelChoice(ScoreImage.level);
        ShowHeightGauge(ScoreImage.height);
    }
}

void DrawFullMenu() {
    DrawMenuPanel(ScoreImage, ScoreImage.playerName);
    ShowModeChoice(ScoreImage.mode);
    ShowLevelAndHeight();
    ShowPointer(true);
    FadePalette(BlackPalette, GamePalette, kFadeSteps);
}

// The last game's row stands out only in its own table; another mode's table, shown after the
// mode was changed on the menu, has no row of that game. Only a key pressed after the table
// appeared ends it: the repeats of a key held since the game (or since the game-over picture)
// do not.
void DrawHighScoreDisplay() {
    const uint8_t mode = ScoreImage.mode;
    DrawHighScores(ScoreImage, mode, mode == HighlightMode ? HighlightRow : kNoHighlight);
    FadePalette(BlackPalette, GamePalette, kFadeSteps);
    IgnoreEarlierKeys();
}

// IdleStart 0 marks a menu still to be drawn, so a wait that happens to begin at tick 0
// starts at tick 1 instead of redrawing the menu over itself on the next pass.
uint16_t IdleStartNow() {
    const uint16_t now = TickCount();
    return now == 0 ? 1 : now;
}

// Waits for a key or a click; true when the time limit ended the wait instead.
bool WaitForMenuInput() {
    for (;;) {
        if (KeyWaiting()) return false;
        if (MousePresent && MouseClicked) return false;
        if (TicksBetween(IdleStart, TickCount()) > kIdleTicks) return true;
        WaitForInterrupt();
    }
}

// Menu and high-score display change places; the key or click that did it does nothing else,
// nor do its repeats while it is held.
void SwitchScreens() {
    IgnoreEarlierKeys();
    ShowingHighScores = ShowingHighScores ? 0 : 1;
    IdleStart = 0;
    FadePalette(GamePalette, BlackPalette, kFadeSteps);
    if (ShowingHighScores) ShowPointer(false);
}

void ReadExtendedKey(uint8_t scanCode) {
    switch (scanCode) {
        case kUpScanCode:
            MenuAction = kActionHeightUp;
            break;
        case kDownScanCode:
            MenuAction = kActionHeightDown;
            break;
        case kLeftScanCode:
            MenuAction = kActionLevelDown;
            break;
        case kRightScanCode:
            MenuAction = kActionLevelUp;
            break;
        default:
            break;
    }
}

// The button's press, the click and the action, the release after a moment. A button that
// could not be created is not animated; its action still happens.
void PressButton(uint8_t action) {
    Button* button = FindButton(action, ButtonList);
    if (button != nullptr) ToggleButton(button);
    PlaySample(SampleClick);
    ShowPointer(false);
    CarryOutAction(action);
    ShowPointer(true);
    DelayMs(kPressMs);
    if (button != nullptr) ToggleButton(button);
}

uint8_t NameLength() {
    return uint8_t(strnlen(ScoreImage.playerName, kNameMaxLength));
}

}  // namespace

void CreateMenuButtons() {
    ButtonList = nullptr;
    for (const ButtonPlace& place : kMenuButtons) {
        ButtonList = CreateButton(place.x, place.y, place.w, place.h, place.id, ButtonList);
    }
}

// The key with its scan code, as the game reads the sound key: by its place, so that it works
// on a layout where it types another character or none.
void ReadMenuKey() {
    const uint16_t key = ReadKeyWithScanCode();
    const uint8_t scanCode = uint8_t(key >> 8);
    const uint8_t c = uint8_t(key);
    if (scanCode == kSoundKeyScanCode) {
        ToggleSound();
        return;
    }
    switch (c) {
        case kExtendedKey:
            ReadExtendedKey(scanCode);
            break;
        case kTabKey:
            MenuAction = kActionNextMode;
            break;
        case kEnterKey:
            MenuAction = kActionStartGame;
            break;
        case kEscKey:
            MenuAction = kActionQuit;
            break;
        case kBackspaceKey:
            DeleteNameCharacter();
            break;
        default:
            AddNameCharacter(c);
            break;
    }
}

void CarryOutAction(uint8_t action) {
    uint8_t& level = ScoreImage.level;
    uint8_t& height = ScoreImage.height;
    switch (action) {
        case kActionNextMode:
            ScoreImage.mode = uint8_t((ScoreImage.mode + 1) % kGameModeCount);
            ShowModeChoice(ScoreImage.mode);
            ShowLevelAndHeight();
            break;
        case kActionLevelDown:
            if (level > 0 && !InTaskMode()) ShowLevelChoice(--level);
            break;
        case kActionLevelUp:
            if (level < kHighestLevel && !InTaskMode()) ShowLevelChoice(++level);
            break;
        case kActionHeightUp:
            if (height < kHighestStartHeight && !InTaskMode()) ShowHeightGauge(++height);
            break;
        case kActionHeightDown:
            if (height > 0 && !InTaskMode()) ShowHeightGauge(--height);
            break;
        default:
            break;
    }
}

void AddNameCharacter(uint8_t c) {
    char* name = ScoreImage.playerName;
    const uint8_t length = NameLength();
    const uint16_t width = TextWidth(name, &GlobalFont);
    if (length >= kNameMaxLength || width >= kNameMaxWidth || GlobalFont.glyphs[c] == nullptr) {
        return;
    }
    PlaySample(SampleClick);
    name[length] = char(c);
    name[length + 1] = '\0';
    ShowPointer(false);
    EraseNameField(width + kAddEraseFrom, width + kAddEraseTo);
    DrawName(name);
    DrawNameCursor(TextWidth(name, &GlobalFont));
    ShowPointer(true);
}

void DeleteNameCharacter() {
    char* name = ScoreImage.playerName;
    const uint8_t length = NameLength();
    if (length == 0) return;
    PlaySample(SampleClick);
    const uint16_t oldWidth = TextWidth(name, &GlobalFont);
    name[length - 1] = '\0';
    ShowPointer(false);
    const uint16_t width = TextWidth(name, &GlobalFont);
    // The removed glyph and the old cursor, which stands further on after a wide glyph.
    EraseNameField(width + kDeleteEraseFrom,
                   std::max(width + kDeleteEraseTo, oldWidth + kAddEraseTo));
    DrawNameCursor(width);
    ShowPointer(true);
}

namespace {

bool SameEntry(const ScoreEntry& a, const ScoreEntry& b) {
    return std::strncmp(a.name, b.name, kNameSize) == 0 && a.score == b.score &&
           a.check == b.check && a.killed == b.killed && a.lines == b.lines;
}

bool TableHolds(const ScoreTable& table, const ScoreEntry& entry) {
    for (const ScoreEntry& row : table.rows) {
        if (SameEntry(row, entry)) return true;
    }
    return false;
}

// Keeps `entry` among this run's best results of `mode`; a result below them all could not
// stay in the table anyway.
void KeepOwnResult(uint8_t mode, const ScoreEntry& entry) {
    ScoreTable& own = OwnResults[mode];
    uint8_t& count = OwnResultCount[mode];
    uint8_t row = count;
    if (count < kTableRows) {
        ++count;
    } else {
        row = 0;
        for (uint8_t i = 1; i < kTableRows; ++i) {
            if (own.rows[i].score < own.rows[row].score) row = i;
        }
        if (own.rows[row].score >= entry.score) return;
    }
    own.rows[row] = entry;
}

}  // namespace

void ReloadScoreTables() {
    const uint8_t mode = ScoreImage.mode;
    const uint8_t level = ScoreImage.level;
    const uint8_t height = ScoreImage.height;
    char name[kNameSize];
    std::memcpy(name, ScoreImage.playerName, kNameSize);
    LoadScoreFile(ScoreImage);
    ScoreImage.mode = mode;
    ScoreImage.level = level;
    ScoreImage.height = height;
    std::memcpy(ScoreImage.playerName, name, kNameSize);
    for (uint8_t table = 0; table < kGameModeCount; ++table) {
        for (uint8_t i = 0; i < OwnResultCount[table]; ++i) {
            ScoreEntry entry = OwnResults[table].rows[i];
            if (!TableHolds(ScoreImage.tables[table], entry)) {
                PlaceResult(ScoreImage.tables[table], entry);
            }
        }
    }
}

void SaveScoreFileAtExit() {
    ReloadScoreTables();
    SaveScoreFile(ScoreImage);
}

void StartGame() {
    ShowPointer(false);
    std::memcpy(CandidateEntry.name, ScoreImage.playerName, kNameSize);
    MarkGameStart(ScoreImage.mode, ScoreImage.level, ScoreImage.height);
    GameLoop(CandidateEntry, ScoreImage.mode, ScoreImage.level, ScoreImage.height);
    MarkGameEnd(ScoreImage.mode, CandidateEntry);

    const uint8_t mode = ScoreImage.mode;
    std::memcpy(ScoreImage.playerName, CandidateEntry.name, kNameSize);
    ReloadScoreTables();

    HighlightRow = PlaceResult(ScoreImage.tables[mode], CandidateEntry);
    HighlightMode = mode;
    if (HighlightRow < kNotPlaced) {
        KeepOwnResult(mode, CandidateEntry);
        SaveScoreFile(ScoreImage);
    }
    FadePalette(GamePalette, BlackPalette, kFadeSteps);
    ShowingHighScores = 1;
}

bool MenuPass() {
    MouseClicked = 0;
    MenuAction = kActionNone;
    if (ShowingHighScores) {
        DrawHighScoreDisplay();
    } else if (IdleStart == 0) {
        DrawFullMenu();
    }
    IdleStart = IdleStartNow();
    const bool timedOut = WaitForMenuInput();
    if (ShowingHighScores || timedOut) {
        SwitchScreens();
        return true;
    }
    if (MousePresent && MouseClicked) {
        MenuAction = ButtonAt(uint16_t(MouseX() / 2), MouseY(), ButtonList);
    } else {
        ReadMenuKey();
    }
    if (MenuAction >= kActionNextMode && MenuAction <= kActionQuit) PressButton(MenuAction);
    if (MenuAction == kActionStartGame) {
        StartGame();
        IdleStart = 0;
    }
    return MenuAction != kActionQuit;
}

void MenuLoop() {
    while (MenuPass()) {
    }
}

void ResetMainMenu() {
    ScoreImage = {};
    CandidateEntry = {};
    MenuAction = kActionNone;
    ShowingHighScores = 0;
    HighlightRow = kNoHighlight;
    HighlightMode = kGameKill;
    IdleStart = 0;
    ButtonList = nullptr;
    for (uint8_t mode = 0; mode < kGameModeCount; ++mode) {
        OwnResults[mode] = {};
        OwnResultCount[mode] = 0;
    }
}

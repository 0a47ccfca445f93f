// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/main_program.h"

#include <cstring>

#include "assets/font.h"
#include "assets/samples.h"
#include "assets/song.h"
#include "frontend/exit_report.h"
#include "frontend/main_menu.h"
#include "frontend/menu_screens.h"
#include "frontend/title_sequence.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "game/playfield.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/game_screen.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "sound/timer_service.h"

namespace {

// Takes the program from start to exit status. KwadoxMain seeds the random numbers, turns away a
// machine without VGA, and lets StartUp bring up sound, graphics, mouse, font, hooks and music in
// a set order. ShowFirstMenu then plays the title and paints the background, MenuLoop has control
// until the player quits, and ShutDown saves the scores and takes the set-up down.
// ResetProgramImage stands outside that path and is for processes that run the program more than
// once.
constexpr uint8_t kNoVgaStatus = 1;
constexpr char kNoVgaMessage[] = "You need at least normal VGA card to run this game ...\n\r";

// The mouse watches left and right presses and stays over the menu's left panel (driver
// units: x counts half pixels).
constexpr uint16_t kWatchedPresses = 0x0A;
constexpr uint16_t kPointerMinX = 1;
constexpr uint16_t kPointerMinY = 1;
constexpr uint16_t kPointerMaxX = 420;
constexpr uint16_t kPointerMaxY = 190;

// The tombstone shows a random count of 3..99 until the first game.
constexpr uint16_t kTombstoneFirst = 3;
constexpr uint16_t kTombstoneRange = 97;

// Whether the start-up switches hold `word` as one of their words.
bool StartOptionGiven(const char* word) {
    const char* position = DosGetEnvironment(kStartOptionsVariable);
    if (position == nullptr) return false;
    const size_t length = std::strlen(word);
    while (*position != '\0') {
        while (*position == ' ') ++position;
        const char* end = position;
        while (*end != ' ' && *end != '\0') ++end;
        // Only a whole word in the same case counts: for NOMUSIC, "NOMUSICX" fails on length and
        // "nomusic" on the compare. Trailing spaces give a last word of length 0, which is passed
        // over.
        if (static_cast<size_t>(end - position) == length &&
            std::strncmp(position, word, length) == 0) {
            return true;
        }
        position = end;
    }
    return false;
}

}  // namespace

void StartMenuMouse() {
    MouseInit();
    if (!MousePresent) return;
    MouseWatchButtons(kWatchedPresses);
    MouseClicked = 0;
    MouseSetRange(kPointerMinX, kPointerMinY, kPointerMaxX, kPointerMaxY);
}

namespace {

void StartUp() {
    StartSoundCard();
    SplatBackground = FarAlloc(kSplatBackgroundSize);
    FmInit(kFmPort);
    EnterGraphicsMode();
    StartMenuMouse();
    LoadFont(BuiltInFont, &GlobalFont);
    InstallAnimationTick();
    InstallHeldKeyFilter();
    if (SoundCardPresent) InstallSoundIrq(nullptr);
    std::memset(BlackPalette, 0, sizeof BlackPalette);
    // With every colour black, whatever is drawn from here on stays unseen until another palette
    // is set.
    SetPalette(BlackPalette);
    MusicInstallTimer();
    MusicSetLoop(1);
    // Done before MusicStart below, so the song starts with the music already off.
    if (StartOptionGiven(kNoMusicWord)) SetMusicEnabled(0);
    CreateMenuButtons();
    LoadScoreFile(ScoreImage);
    MusicStart(MidiSong);
}

void ShowFirstMenu() {
    TitleSequence();
    DrawMenuBackground();
    ShowDeadLemmings(uint16_t(RandomBelow(kTombstoneRange) + kTombstoneFirst));
    PlaySample(SampleStart);
    AnimationEnabled = 1;
    // Only the background is painted here; the 0 makes the first MenuPass draw the left panel in
    // full.
    IdleStart = 0;
}

void ShutDown() {
    SaveScoreFileAtExit();
    // Goes off before the buttons, font and graphics mode do, as the tick itself stays hooked
    // until RemoveAnimationTick.
    AnimationEnabled = 0;
    FreeButtons(ButtonList);
    ButtonList = nullptr;
    FreeFont(&GlobalFont);
    if (MousePresent) MouseRelease();
    // Must come before the report, which is text for the normal DOS screen.
    LeaveGraphicsMode();
    PrintExitReport(ScoreImage);
    // Waits for the sample to end, because the sound interrupt is removed a few lines below.
    PlaySampleAndWait(SampleFarewell);
    MusicRemoveTimer();
    FmInit(kFmPort);
    if (SoundCardPresent) RemoveSoundIrq();
    RemoveHeldKeyFilter();
    RemoveAnimationTick();
    FarFree(SplatBackground);
    SplatBackground = nullptr;
    FreeTransferBuffer();
}

}  // namespace

int KwadoxMain() {
    SeedRandomFromClock();
    if (!HasVga()) {
        // The - 1 leaves out the terminating zero. StartUp has not run yet, so this return has
        // nothing to undo.
        DosWriteStdout(kNoVgaMessage, sizeof kNoVgaMessage - 1);
        return kNoVgaStatus;
    }
    StartUp();
    ShowFirstMenu();
    MenuLoop();
    ShutDown();
    return 0;
}

void ResetProgramImage() {
    ResetHeldKeys();
    ResetKeyboardHandler();
    ResetPlayfield();
    ResetRandom();
    ResetMouse();
    ResetText();
    ResetVideo();
    ResetAnimationTick();
    ResetLemmings();
    ResetMainMenu();
    ResetTitleSequence();
    ResetMusic();
    ResetSamplePlayback();
    ResetSoundConfig();
    ResetTimerService();
    ResetFmDriver();
}

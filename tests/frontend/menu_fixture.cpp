#include "tests/frontend/menu_fixture.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "assets/font.h"
#include "frontend/main_menu.h"
#include "frontend/menu_screens.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/pc/host_io.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kHoldMs = 30;
constexpr uint8_t kAnyLetterScanCode = 0x1E;

}  // namespace

void FrontendTest::SetUp() {
    ResetTestConfig();
    // A card set up by an earlier run is gone with that run's machine.
    SoundCardPresent = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    directory_ = fs::temp_directory_path() /
                 (std::string("kx-frontend-") + info->name() + "-" + std::to_string(getpid()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    previous_ = fs::current_path();
    fs::current_path(directory_);
}

void FrontendTest::TearDown() {
    fs::current_path(previous_);
    fs::remove_all(directory_);
    ResetTestConfig();
}

void Press(std::vector<ScriptEvent>& events, uint32_t at_ms, const char* key_name) {
    events.push_back(KeyDown(at_ms, key_name));
    events.push_back(KeyUp(at_ms + kHoldMs, key_name));
}

void TypeCode(std::vector<ScriptEvent>& events, uint32_t at_ms, uint8_t code) {
    events.push_back(At(at_ms, [code] { PostKey(kAnyLetterScanCode, false, true, code); }));
    events.push_back(At(at_ms + kHoldMs, [] { PostKey(kAnyLetterScanCode, false, false, 0); }));
}

void Click(std::vector<ScriptEvent>& events, uint32_t at_ms, int x, int y) {
    events.push_back(At(at_ms, [x, y] {
        PostPointerMotion(x, y);
        PostPointerButton(0, true);
    }));
    events.push_back(At(at_ms + kHoldMs, [] { PostPointerButton(0, false); }));
}

void PrepareMenu() {
    ReadBlasterSettings();
    SoundCardPresent = ResetDsp() ? 1 : 0;
    SoundCardPresent = AllocateTransferBuffer() && SoundCardPresent ? 1 : 0;
    if (SoundCardPresent) InstallSoundIrq(nullptr);
    SoundEffectsOn = 1;
    EnterGraphicsMode();
    MouseInit();
    if (MousePresent) {
        MouseWatchButtons(0x0A);
        MouseSetRange(1, 1, 420, 190);
    }
    LoadFont(BuiltInFont, &GlobalFont);
    CreateMenuButtons();
    LoadScoreFile(ScoreImage);
    MenuAction = kActionNone;
    ShowingHighScores = 0;
    HighlightRow = kNoHighlight;
    IdleStart = 0;
    SetPalette(BlackPalette);
    DrawMenuBackground();
}

int MenuProgram() {
    PrepareMenu();
    MenuLoop();
    return 0;
}

ScoreEntry Row(const char* name, int32_t score, uint16_t killed, uint16_t lines) {
    ScoreEntry entry = {};
    std::strncpy(entry.name, name, kNameSize - 1);
    entry.score = score;
    entry.check = ScoreCheckValue(score);
    entry.killed = killed;
    entry.lines = lines;
    return entry;
}

void WriteScoreFile(const ScoreFile& image) {
    uint8_t bytes[kScoreFileSize];
    EncodeScoreFile(image, bytes);
    const uint32_t sum = FileChecksum(bytes);
    for (int i = 0; i < 4; ++i) bytes[kFileChecksumOffset + i] = uint8_t(sum >> (8 * i));
    std::ofstream out(kScoreFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), kScoreFileSize);
}

std::vector<uint8_t> ReadWholeFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ScreenRect(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    const uint8_t* screen = FrameBuffer();
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) pixels.push_back(screen[y * kScreenWidth + x]);
    }
    return pixels;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// Test runs on the headless machine.
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/desktop/png_file.h"
#include "hosts/headless/key_names.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "hosts/shared/display_render.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/machine_config.h"

namespace {

// The program of the run under way: the machine runs a plain function, which calls it.
TestProgram Running;

int RunningProgram() {
    return Running();
}

// The name is looked up when the event is built, not when it runs. EXPECT_TRUE records an unknown
// name as a failure but does not stop, so an event is still returned, holding the key as the
// lookup left it. Only a make carries the key's character; a break posts 0.
ScriptEvent KeyEvent(uint32_t at_ms, const char* key_name, bool pressed) {
    NamedKey key{};
    bool known = LookUpKey(key_name, &key);
    EXPECT_TRUE(known) << "unknown key name " << key_name;
    return {at_ms, [key, pressed] {
                PostKey(key.scan_code, key.extended, pressed, pressed ? key.character : 0);
            }};
}

HeadlessRun RunOf(const std::vector<ScriptEvent>& events, uint32_t stop_after_ms) {
    HeadlessRun run;
    for (const ScriptEvent& event : events) {
        run.actions.push_back({MillisecondsToMachineTime(event.at_ms), event.action});
    }
    run.stop_at = MillisecondsToMachineTime(stop_after_ms);
    return run;
}

}  // namespace

ScriptEvent At(uint32_t at_ms, std::function<void()> action) {
    return {at_ms, std::move(action)};
}

ScriptEvent KeyDown(uint32_t at_ms, const char* key_name) {
    return KeyEvent(at_ms, key_name, true);
}

ScriptEvent KeyUp(uint32_t at_ms, const char* key_name) {
    return KeyEvent(at_ms, key_name, false);
}

// Appends both events at once: a press at 100 adds a make at 100 and a break at 130. A second
// press less than 30 ms later therefore leaves the list out of time order.
void Press(std::vector<ScriptEvent>& events, uint32_t at_ms, const char* key_name) {
    events.push_back(KeyDown(at_ms, key_name));
    events.push_back(KeyUp(at_ms + 30, key_name));
}

int RunTestProgram(const TestProgram& program, const std::vector<ScriptEvent>& events,
                   uint32_t stop_after_ms) {
    // The copy stays in Running until the next run replaces it, so there is one program at a time
    // and runs must not be nested.
    Running = program;
    return RunHeadless(RunningProgram, RunOf(events, stop_after_ms)).status;
}

int RunTestProgramWithAudio(const TestProgram& program, std::vector<int16_t>* stereo,
                            const std::vector<ScriptEvent>& events, uint32_t stop_after_ms) {
    HeadlessRun run = RunOf(events, stop_after_ms);
    stereo->clear();
    // At each wait, the frames that have come due by `now` are rendered and appended. A frame is
    // two samples, left and right, so 100 due frames lengthen the vector by 200.
    run.on_wait = [stereo](MachineTime now) {
        const int64_t due = AudioFramesDue(now);
        if (due <= 0) return;
        const size_t rendered = stereo->size();
        stereo->resize(rendered + 2 * static_cast<size_t>(due));
        // The write position is worked out after the resize, which may have moved the buffer; only
        // the old length is kept from before.
        RenderAudio(stereo->data() + rendered, static_cast<int>(due));
    };
    SetAudioFollowsClock(false);
    Running = program;
    return RunHeadless(RunningProgram, run).status;
}

int RunTestScript(const TestProgram& program, const std::string& text) {
    Script script;
    std::string error;
    // A script that does not parse returns here, before Config() is touched, so there is nothing
    // to restore.
    if (!ParseScript(text, &script, &error)) {
        ADD_FAILURE() << "script error: " << error;
        return -1;
    }
    // The settings are written into the global Config(), so a copy is put back after the run;
    // otherwise one script's seed or memory size would carry over into later tests.
    const MachineConfig saved = Config();
    ApplyScriptSettings(script, &Config());
    Running = program;
    ScriptOutcome outcome = RunScript(RunningProgram, script, nullptr);
    Config() = saved;
    EXPECT_EQ(outcome.error, "");
    return outcome.status;
}

DisplaySnapshot TestDisplay() {
    DisplaySnapshot snapshot;
    TakeDisplaySnapshot(&snapshot);
    return snapshot;
}

void SaveShot(const DisplaySnapshot& display, const std::string& name) {
    const char* directory = std::getenv("KX_SHOT_DIR");
    if (!directory) return;
    RgbImage image;
    RenderDisplay(display, false, &image);
    // The error text is not looked at: a shot that cannot be written does not fail the test.
    std::string error;
    WritePng(std::string(directory) + "/" + name + ".png", image, &error);
}

double MachineMs() {
    // Dividing by 1000.0 keeps the fraction: 1500 microseconds give 1.5.
    return double(MachineTimeToMicroseconds(Now())) / 1000.0;
}

void ResetTestConfig() {
    Config() = MachineConfig{};
}

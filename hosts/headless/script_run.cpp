// SPDX-License-Identifier: GPL-2.0-or-later
// The script's steps as host actions.
#include "hosts/headless/script_run.h"

#include <vector>

#include "hosts/desktop/png_file.h"
#include "hosts/headless/headless_host.h"
#include "hosts/shared/display_render.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"

namespace {

// Carries out a parsed script on the headless host. RunScript turns each step into a timed action
// with ActionFor, and RunHeadless runs the program with these actions; with audio requested,
// RenderUpTo brings the sound up to date at the host's waits. A shot that fails during the run
// leaves its reason in g_shot_error and stops the program, and RunScript reports it afterwards.
constexpr int kAudioChunkFrames = 4096;

std::string g_shot_error;

void TakeShot(const std::string& path) {
    DisplaySnapshot snapshot;
    TakeDisplaySnapshot(&snapshot);
    RgbImage image;
    RenderDisplay(snapshot, true, &image);
    std::string reason;
    if (!WritePng(path, image, &reason)) {
        g_shot_error = "cannot write " + path + ": " + reason;
        StopProgram(kScriptFailedStatus);
    }
}

HeadlessAction ActionFor(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStepKind::kKey:
            // The lambda holds its own copy of the step, so the action does not depend on how long
            // the reference stays valid.
            return {step.at, [step] {
                        PostKey(step.scan_code, step.extended, step.pressed, step.character);
                    }};
        case ScriptStepKind::kPointerMotion:
            return {step.at, [step] { PostPointerMotion(step.x, step.y); }};
        case ScriptStepKind::kPointerButton:
            return {step.at, [step] { PostPointerButton(step.button, step.pressed); }};
        case ScriptStepKind::kReleaseAll:
            return {step.at, [] { ReleaseAllKeys(); }};
        case ScriptStepKind::kQuit:
            return {step.at, [] { PostQuit(); }};
        case ScriptStepKind::kShot:
            // The shot is handled after the switch, so the function ends in a return whatever the
            // kind.
            break;
    }
    return {step.at, [step] { TakeShot(step.path); }};
}

void RenderUpTo(WavFile* audio, MachineTime now) {
    // Two samples for each frame, left and right.
    std::vector<int16_t> buffer(kAudioChunkFrames * 2);
    int64_t due = AudioFramesDue(now);
    while (due > 0) {
        // Works in pieces that fit the buffer: 10000 frames due become 4096, 4096 and 1808.
        int frames = due < kAudioChunkFrames ? static_cast<int>(due) : kAudioChunkFrames;
        RenderAudio(buffer.data(), frames);
        audio->Append(buffer.data(), frames);
        due -= frames;
    }
}

}  // namespace

ScriptOutcome RunScript(int (*program)(), const Script& script, WavFile* audio) {
    // The text is global, so a failure from an earlier run must be wiped before this one.
    g_shot_error.clear();
    HeadlessRun run;
    for (const ScriptStep& step : script.steps) {
        run.actions.push_back(ActionFor(step));
    }
    run.stop_at = script.end;
    SetAudioFollowsClock(false);
    if (audio) {
        run.on_wait = [audio](MachineTime now) { RenderUpTo(audio, now); };
    }
    HeadlessOutcome outcome = RunHeadless(program, run);
    // A failed shot takes precedence over the status the run itself returned.
    if (!g_shot_error.empty()) {
        return {kScriptFailedStatus, false, g_shot_error, outcome.end};
    }
    return {outcome.status, outcome.stopped, "", outcome.end};
}

// Recording the running program for replays: every input as the machine applied it and every
// mark the program set, from the program's start. At the end of each of its games the replay
// of the run up to that end goes to the host, on the CPU thread.
#pragma once

#include "hosts/shared/replay_file.h"

// Before RunProgram. `start` holds what the run starts from: the program, the host, the
// time, the machine's settings and the score file; `game_ended` gets each game's replay.
void StartRecording(const Replay& start, void (*game_ended)(const Replay& replay));
// The machine stops reporting to the recorder.
void StopRecording();

// What the display shows now (on the CPU thread: the machine's memory), as its check.
uint32_t CurrentDisplayCheck();

// SPDX-License-Identifier: GPL-2.0-or-later
// The program's outside input, one entry point per kind: each takes arbitrary bytes, feeds
// them to the program the way the outside world would (the high-score file in the current
// directory, the BLASTER variable, a kwadox2-sim script, the names the exit report prints),
// runs what reads them on the headless machine and checks what came out. Shared by the fuzz
// targets and by the test that replays the committed corpus.
//
// Each returns an empty string when everything held, else what was wrong. The files the
// entry points write live in a directory of their own, made at the first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/sound_config.h"

// The first byte chooses the form of the file: bits 0-1: 0 or 1 the remaining bytes are the
// file as they are (any length, at most kMaxScoreFileInput), 2 no file at all, 3 a file of
// exactly 827 bytes from the remaining bytes (cut or padded with zeros) whose row check
// values and checksum are made to match, so that its contents reach the menu; bit 2 (form 3):
// the settings brought into their ranges; bit 3 (form 3): every name ended within its field;
// bits 4-7: the row the high-score display highlights. Checks the loaded image against the
// file, draws the menu and the three tables, edits the name, saves and loads again.
std::string FeedScoreFile(const uint8_t* data, size_t size);

// The first byte: bit 0 BLASTER exists, bit 1 the machine's card answers at the port, line
// and channel the value names. The rest is its value. Checks whether the variable was found
// and that the settings read are the defaults without it and the same on every reading of
// it, then resets the card and, when it answers, plays a sample through it; a card at a line
// or channel the program cannot serve must not be taken.
std::string FeedBlaster(const uint8_t* data, size_t size);
// As FeedBlaster, and the settings read must be `expected`.
std::string FeedBlasterExpecting(const uint8_t* data, size_t size, const SoundSettings& expected);

// The card type SoundConfig holds when BLASTER is read: a value without a T letter keeps it.
constexpr uint16_t kCardTypeBeforeBlaster = 0xBEEF;

// The bytes as a kwadox2-sim script. Checks the parse (or its error), and runs a short script
// without its shots against a program that reads the keyboard and the mouse.
std::string FeedScript(const uint8_t* data, size_t size);

// The bytes as a kwadox2-sim script for the whole program, without its shots and cut at
// kLongestGameMs of machine time, with no high-score file at the start. Checks how the
// program ended, what it printed and the file it left.
std::string FeedGame(const uint8_t* data, size_t size);

// The first byte: bit 0 the terminal takes UTF-8 (for the name field alone), bits 1-2 which
// locale variable (none, LC_ALL, LC_CTYPE, LANG) holds the bytes after the names. Then four
// bytes of the best rows' score (little-endian) and 40 bytes of the name of the best row of
// each of the three tables (padded with zeros). Checks the name field, the terminal's code
// set and the printed report.
std::string FeedReportName(const uint8_t* data, size_t size);

// The bytes as a replay file. Checks that a refused file has its reason and a read one reads
// again as written; a replay of at most kLongestGameMs is verified (with its recorded score
// file), which must end with a verdict, never a crash or a hang.
std::string FeedReplay(const uint8_t* data, size_t size);

constexpr size_t kMaxScoreFileInput = 2000;
constexpr uint32_t kLongestGameMs = 60 * 1000;

// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual PC's hardware settings, chosen before RunProgram (kwadox2-sim's script lines,
// the window's options, a replay's recorded settings, the page's host, the tests). RunProgram
// applies them to the devices.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SoundCardSettings {
    bool present = true;
    uint16_t port = 0x220;
    uint8_t irq = 7;
    uint8_t dma = 1;
};

struct MachineConfig {
    bool has_vga = true;
    bool has_mouse = true;
    SoundCardSettings sound_card;
    uint32_t time_of_day_seconds = 12 * 3600;  // the real-time clock at start-up
    uint32_t heap_limit = 400 * 1024;          // bytes of far heap
    uint8_t windows_multiplex_al = 0;          // AL answered by int 2Fh AX = 1600h
    std::vector<std::pair<std::string, std::string>> environment;
    // The host folder that is DOS's current directory, where the program's files live; empty
    // for the host process's own current directory.
    std::string dos_folder;
};

// The settings the next RunProgram uses; hosts and tests change them before it.
MachineConfig& Config();

// The BLASTER value that describes the sound card ("A220 I7 D1 T3"), as the card's set-up
// writes it into the start-up settings of a PC it is installed in.
std::string BlasterValue(const SoundCardSettings& card);
// Adds BLASTER for the configured card to the environment, as that set-up leaves it: only
// when a card is present and no BLASTER has been set (a script's own value comes first).
void AddCardToEnvironment(MachineConfig* config);

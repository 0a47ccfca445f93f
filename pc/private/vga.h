// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's services for the BIOS and the machine.
#pragma once

// Loads the 256 colour registers with the VGA BIOS defaults (a mode 13h switch does).
void VgaLoadDefaultPalette();
// Copies what the display shows into the snapshot that other threads read (CPU thread).
void VgaPublishSnapshot();

// SPDX-License-Identifier: GPL-2.0-or-later
// Where kwadox2 keeps its files: the DOS folder with the scores, in the player's XDG data
// folder unless --dir names another, and the window host's own settings in the XDG config
// folder.
#pragma once

#include <string>

// $XDG_DATA_HOME/kwadox2 or ~/.local/share/kwadox2; empty when there is no home folder.
std::string DefaultDosFolder();

// The default DOS folder, made when missing; false with a one-line reason.
bool PrepareDefaultDosFolder(std::string* folder, std::string* error);

// $XDG_CONFIG_HOME/kwadox2/window.conf or ~/.config/kwadox2/window.conf; empty without a
// home folder.
std::string WindowSettingsPath();

// The key and button bindings beside the window's settings: .../kwadox2/bindings.conf.
std::string BindingsPath();

// Where screenshots go: $XDG_PICTURES_DIR/kwadox2, or the screenshots folder in the default
// DOS folder when the player has no pictures folder; empty without a home folder.
std::string ScreenshotFolder();

// When the current folder holds a file `name` but is not `folder`, a note telling the player
// that this run does not use it and how to bring it along; else empty.
std::string UnusedFileNote(const std::string& folder, const char* name);

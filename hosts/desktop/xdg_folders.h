// SPDX-License-Identifier: GPL-2.0-or-later
// The player's XDG base folders, where a desktop program keeps its data and its settings.
#pragma once

#include <string>

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not an absolute path (as the
// XDG rules ask); empty when there is no home folder either.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, or ~/.config, by the same rules.
std::string XdgConfigHome();

// The player's pictures folder: $XDG_PICTURES_DIR, else the one the XDG user-dirs file
// (user-dirs.dirs in the config folder) names; empty when neither names an absolute path.
std::string XdgPicturesDir();

// The folder of this program under a base folder ("BASE/kwadox2"); empty for an empty base.
std::string ProgramFolderUnder(const std::string& base);

// Creates `path` and its missing parents (new ones readable by the owner only, as the XDG
// rules ask of the base folders); true when it is a folder afterwards, else false with the
// reason.
bool MakeFolders(const std::string& path, std::string* error);

// Whether `path` names an existing folder; false with the reason when not.
bool IsFolder(const std::string& path, std::string* error);

// Writes a settings file of the program at `path` whole or not at all (a new file renamed over
// the old one), making its folder when missing; false with the reason.
bool ReplaceSettingsFile(const std::string& path, const std::string& text, std::string* error);

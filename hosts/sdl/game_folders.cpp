// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/game_folders.h"

#include <sys/stat.h>

#include "hosts/desktop/xdg_folders.h"

namespace {

// Builds the paths of the program's data, settings and screenshots by putting its own folder under
// an XDG base folder. An empty path stands for no home folder, so callers test for it before using
// the result. Only PrepareDefaultDosFolder makes folders; the rest build strings or look at files
// with stat.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string DefaultDosFolder() {
    return ProgramFolderUnder(XdgDataHome());
}

bool PrepareDefaultDosFolder(std::string* folder, std::string* error) {
    *folder = DefaultDosFolder();
    if (folder->empty()) {
        *error = "no home folder for the scores (set HOME, or use --dir)";
        return false;
    }
    if (MakeFolders(*folder, error)) return true;
    *error = "cannot make the folder for the scores: " + *error;
    return false;
}

std::string WindowSettingsPath() {
    const std::string folder = ProgramFolderUnder(XdgConfigHome());
    // Without the test, a missing home folder would give "/window.conf", a file in the root
    // folder.
    return folder.empty() ? folder : folder + "/window.conf";
}

std::string BindingsPath() {
    const std::string folder = ProgramFolderUnder(XdgConfigHome());
    return folder.empty() ? folder : folder + "/bindings.conf";
}

std::string ScreenshotFolder() {
    const std::string pictures = XdgPicturesDir();
    if (!pictures.empty()) return ProgramFolderUnder(pictures);
    const std::string data = DefaultDosFolder();
    return data.empty() ? data : data + "/screenshots";
}

std::string UnusedFileNote(const std::string& folder, const char* name) {
    struct stat status;
    // Folders are compared by device and inode, so a symbolic link to the current folder counts as
    // the same one. A `folder` that stat cannot read counts as different.
    if (stat(name, &status) != 0 || SameFolder(".", folder)) return {};
    return std::string("the ") + name + " in the current folder is not used: this game keeps " +
           name + " in " + folder + " (start with --dir . to play with the one here, or copy it" +
           " there)";
}

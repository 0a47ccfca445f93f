#include "hosts/sdl/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/xdg_folders.h"

namespace {

// A settings file is a few lines; this bounds what a wrong file makes the program read.
constexpr size_t kMaxFileBytes = 4096;

void TakeSetting(const std::string& name, const std::string& value, WindowSettings* settings) {
    int number = 0;
    if (name == "width" && ParseWholeNumber(value, kMinWindowWidth, kMaxWindowSide, &number)) {
        settings->width = number;
    } else if (name == "height" &&
               ParseWholeNumber(value, kMinWindowHeight, kMaxWindowSide, &number)) {
        settings->height = number;
    } else if (name == "fullscreen" && (value == "0" || value == "1")) {
        settings->full_screen = value == "1";
    }
}

// The whole file, when it is a regular file of at most kMaxFileBytes.
bool ReadSmallFile(const std::string& path, std::string* text) {
    // Non-blocking, so that a FIFO put in the file's place cannot make the program wait.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[kMaxFileBytes + 1];
    size_t length = 0;
    while (ok && length < sizeof buffer) {
        const ssize_t got = read(fd, buffer + length, sizeof buffer - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        length += static_cast<size_t>(got);
    }
    close(fd);
    if (!ok || length > kMaxFileBytes) return false;
    text->assign(buffer, length);
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        written += static_cast<size_t>(done);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void ParseWindowSettings(const std::string& text, WindowSettings* settings) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        TakeSetting(line.substr(0, equals), line.substr(equals + 1), settings);
    }
}

std::string FormatWindowSettings(const WindowSettings& settings) {
    return "# kwadox2 window settings\nwidth=" + std::to_string(settings.width) +
           "\nheight=" + std::to_string(settings.height) +
           "\nfullscreen=" + (settings.full_screen ? "1" : "0") + "\n";
}

WindowSettings FitWindow(const WindowSettings& settings, int max_width, int max_height) {
    WindowSettings fitted = settings;
    fitted.width = std::max(kMinWindowWidth, std::min(settings.width, max_width));
    fitted.height = std::max(kMinWindowHeight, std::min(settings.height, max_height));
    return fitted;
}

WindowSettings LoadWindowSettings(const std::string& path) {
    WindowSettings settings;
    std::string text;
    if (!path.empty() && ReadSmallFile(path, &text)) ParseWindowSettings(text, &settings);
    return settings;
}

bool SaveWindowSettings(const std::string& path, const WindowSettings& settings,
                        std::string* error) {
    if (!MakeFolders(FolderOf(path), error)) return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, FormatWindowSettings(settings));
    const int saved_errno = errno;
    if (close(fd) != 0 || !written) {
        *error = path + ": " + std::strerror(written ? errno : saved_errno);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

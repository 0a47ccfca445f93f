// DOS: the environment, files in the current directory (a host folder the host chooses), standard
// output, the memory allocator over conventional memory, the multiplex interrupt and program
// termination.
#include "platform/pc/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/host_api/machine_config.h"
#include "platform/pc/memory.h"
#include "platform/pc/private/devices.h"

namespace {

// Conventional memory given to the program's allocations: from segment 1000h (above DOS
// and the program image) to the end of the 640 KB.
constexpr uint16_t kArenaFirstSegment = 0x1000;
constexpr uint32_t kArenaEndSegment = 0xA000;
constexpr uint32_t kParagraphBytes = 16;
constexpr int kHandleCount = 20;
constexpr int kFirstFileHandle = 5;  // 0..4: the standard devices
constexpr int kStdoutHandle = 1;
constexpr int kStderrHandle = 2;
constexpr uint16_t kWindowsCheck = 0x1600;

struct Block {
    uint16_t segment;
    uint16_t paragraphs;
};

std::vector<std::pair<std::string, std::string>> g_environment;
std::vector<Block> g_blocks;  // sorted by segment
uint32_t g_heap_limit_paragraphs = 0;
uint32_t g_used_paragraphs = 0;
// A program owns all of memory until it first asks DOS for a block; from then on the arena's
// free paragraphs are DOS's, and marked unusable in sanitizer builds.
bool g_arena_guarded = false;
int g_files[kHandleCount];  // host file descriptors, -1 when free
// The current directory's host folder, which every file name is relative to: AT_FDCWD, or a
// descriptor of the configured folder (-1 when it could not be opened: every file call fails).
int g_folder = AT_FDCWD;
uint8_t g_windows_al = 0;
int g_pending_scan_code = -1;  // 07h: the second half of an extended key

bool IsNameCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    for (const char* special = "!#$%&'()-@^_{}~"; *special; ++special) {
        if (c == *special) {
            return true;
        }
    }
    return false;
}

// A plain 8.3 name of the current directory, upper-cased as DOS keeps it; false for
// anything else (paths, "..", wildcards, empty or long names).
bool HostName(const char* name, std::string* host_name) {
    if (!name) {
        return false;
    }
    int base = 0;
    int extension = -1;
    std::string result;
    for (const char* c = name; *c; ++c) {
        if (*c == '.') {
            if (extension >= 0 || base == 0) {
                return false;
            }
            extension = 0;
        } else if (IsNameCharacter(*c)) {
            if (extension >= 0) {
                if (++extension > 3) {
                    return false;
                }
            } else if (++base > 8) {
                return false;
            }
        } else {
            return false;
        }
        result += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
    if (base == 0) {
        return false;
    }
    *host_name = result;
    return true;
}

int FileDescriptor(int handle) {
    if (handle < kFirstFileHandle || handle >= kHandleCount) {
        return -1;
    }
    return g_files[handle];
}

int NewHandle(int fd) {
    for (int handle = kFirstFileHandle; handle < kHandleCount; ++handle) {
        if (g_files[handle] < 0) {
            g_files[handle] = fd;
            return handle;
        }
    }
    close(fd);
    return -1;
}

int OpenHost(const char* name, int flags) {
    std::string host_name;
    if (!HostName(name, &host_name)) {
        return -1;
    }
    int fd;
    do {
        fd = openat(g_folder, host_name.c_str(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : NewHandle(fd);
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void OpenFolder(const std::string& folder) {
    if (g_folder >= 0) close(g_folder);
    g_folder = AT_FDCWD;
    if (folder.empty()) return;
    do {
        g_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (g_folder < 0 && errno == EINTR);
}

void Reset() {
    const MachineConfig& config = Config();
    OpenFolder(config.dos_folder);
    g_environment = config.environment;
    g_blocks.clear();
    g_used_paragraphs = 0;
    g_arena_guarded = false;
    DosSetHeapLimit(config.heap_limit);
    g_windows_al = config.windows_multiplex_al;
    g_pending_scan_code = -1;
    for (int& fd : g_files) {
        fd = -1;
    }
}

}  // namespace

extern const Device DosDevice = {"DOS", Reset, nullptr, nullptr};

void DosCloseAllFiles() {
    for (int& fd : g_files) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

const char* DosGetEnvironment(const char* name) {
    YieldPoint();
    for (const auto& [variable, value] : g_environment) {
        if (variable == name) {
            return value.c_str();
        }
    }
    return nullptr;
}

int DosOpen(const char* name, bool for_writing) {
    YieldPoint();
    return OpenHost(name, for_writing ? O_RDWR : O_RDONLY);
}

int DosCreate(const char* name, uint8_t) {
    YieldPoint();
    return OpenHost(name, O_RDWR | O_CREAT | O_TRUNC);
}

int DosRead(int handle, uint8_t* buffer, uint16_t count) {
    YieldPoint();
    int fd = FileDescriptor(handle);
    if (fd < 0) {
        return -1;
    }
    size_t total = 0;
    while (total < count) {
        ssize_t got = read(fd, buffer + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<size_t>(got);
    }
    return static_cast<int>(total);
}

int DosWrite(int handle, const uint8_t* buffer, uint16_t count) {
    YieldPoint();
    if (handle == kStdoutHandle) {
        DosWriteStdout(reinterpret_cast<const char*>(buffer), count);
        return count;
    }
    if (handle == kStderrHandle) {
        return WriteAll(STDERR_FILENO, buffer, count) ? count : -1;
    }
    int fd = FileDescriptor(handle);
    if (fd < 0) {
        return -1;
    }
    if (count == 0) {
        // A write of no bytes sets the file's end at the current position.
        off_t position = lseek(fd, 0, SEEK_CUR);
        return position >= 0 && ftruncate(fd, position) == 0 ? 0 : -1;
    }
    return WriteAll(fd, buffer, count) ? count : -1;
}

bool DosCommit(int handle) {
    YieldPoint();
    int fd = FileDescriptor(handle);
    return fd >= 0 && fsync(fd) == 0;
}

bool DosClose(int handle) {
    YieldPoint();
    int fd = FileDescriptor(handle);
    if (fd < 0) {
        return false;
    }
    g_files[handle] = -1;
    return close(fd) == 0;
}

bool DosRename(const char* from, const char* to) {
    YieldPoint();
    std::string host_from;
    std::string host_to;
    return HostName(from, &host_from) && HostName(to, &host_to) &&
           renameat(g_folder, host_from.c_str(), g_folder, host_to.c_str()) == 0;
}

bool DosDelete(const char* name) {
    YieldPoint();
    std::string host_name;
    return HostName(name, &host_name) && unlinkat(g_folder, host_name.c_str(), 0) == 0;
}

void DosWriteStdout(const char* text, size_t length) {
    YieldPoint();
    WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text), length);
    // The host gets the program's line feeds as they are; on the text page each one also
    // returns to the first column, as the C runtime's text mode would write it.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            BiosWriteTeletype('\r');
        }
        BiosWriteTeletype(text[i]);
    }
}

bool DosInputStatus() {
    return g_pending_scan_code >= 0 || BiosKeyAvailable();
}

uint8_t DosReadCharacter() {
    if (g_pending_scan_code >= 0) {
        uint8_t scan_code = static_cast<uint8_t>(g_pending_scan_code);
        g_pending_scan_code = -1;
        YieldPoint();
        return scan_code;
    }
    uint16_t key = BiosReadKey();
    uint8_t character = static_cast<uint8_t>(key);
    if (character == 0) {
        g_pending_scan_code = key >> 8;
    }
    return character;
}

InterruptHandler DosGetVector(uint8_t vector) {
    YieldPoint();
    return ReadVectorTable(vector);
}

void DosSetVector(uint8_t vector, InterruptHandler handler) {
    YieldPoint();
    WriteVectorTable(vector, handler);
}

uint16_t DosAllocate(uint16_t paragraphs) {
    YieldPoint();
    if (paragraphs == 0 || g_used_paragraphs + paragraphs > g_heap_limit_paragraphs) {
        return 0;
    }
    uint32_t candidate = kArenaFirstSegment;
    size_t index = 0;
    for (; index < g_blocks.size(); ++index) {
        if (candidate + paragraphs <= g_blocks[index].segment) {
            break;
        }
        candidate = uint32_t{g_blocks[index].segment} + g_blocks[index].paragraphs;
    }
    if (candidate + paragraphs > kArenaEndSegment) {
        return 0;
    }
    if (!g_arena_guarded) {
        g_arena_guarded = true;
        MarkMemoryUnusable(kArenaFirstSegment * kParagraphBytes,
                           (kArenaEndSegment - kArenaFirstSegment) * kParagraphBytes);
    }
    g_blocks.insert(g_blocks.begin() + static_cast<std::ptrdiff_t>(index),
                    Block{static_cast<uint16_t>(candidate), paragraphs});
    g_used_paragraphs += paragraphs;
    MarkMemoryUsable(candidate * kParagraphBytes, uint32_t{paragraphs} * kParagraphBytes);
    return static_cast<uint16_t>(candidate);
}

void DosFree(uint16_t segment) {
    YieldPoint();
    for (size_t index = 0; index < g_blocks.size(); ++index) {
        if (g_blocks[index].segment == segment) {
            g_used_paragraphs -= g_blocks[index].paragraphs;
            MarkMemoryUnusable(uint32_t{segment} * kParagraphBytes,
                               uint32_t{g_blocks[index].paragraphs} * kParagraphBytes);
            g_blocks.erase(g_blocks.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
    }
}

void DosSetHeapLimit(uint32_t bytes) {
    g_heap_limit_paragraphs = bytes / 16;
}

uint16_t DosMultiplex(uint16_t ax) {
    YieldPoint();
    if (ax == kWindowsCheck) {
        return static_cast<uint16_t>((ax & 0xFF00) | g_windows_al);
    }
    return ax;
}

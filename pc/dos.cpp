// SPDX-License-Identifier: GPL-2.0-or-later
// DOS: the environment, files in the current directory (a host folder the host chooses), standard
// output, the memory allocator over conventional memory, the multiplex interrupt and program
// termination.
#include "pc/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pc/bios.h"
#include "pc/host_api/host_files.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/private/devices.h"
#include "pc/private/machine_internal.h"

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
// The lock between programs on the file the program uses: how long the DOS waits for another
// program to let it go, and how long after the program closed the file it keeps the lock for
// the new file the program may be about to write in its place.
constexpr int kLockWaitMs = 5000;
constexpr MachineTime kLockKeptAfterClose = MillisecondsToMachineTime(500);

struct Block {
    uint16_t segment;
    uint16_t paragraphs;
};

// A file the program has open. A created one is written as a replacement of its name's file,
// which takes its place when the handle is closed.
struct OpenFile {
    int fd = -1;  // -1: the handle is free
    std::string name;
    bool replacing = false;
    bool failed = false;  // a write failed (and was reported): closing discards the new file
    HostReplacement replacement;
};

std::vector<std::pair<std::string, std::string>> g_environment;
std::vector<Block> g_blocks;  // sorted by segment
uint32_t g_heap_limit_paragraphs = 0;
uint32_t g_used_paragraphs = 0;
// A program owns all of memory until it first asks DOS for a block; from then on the arena's
// free paragraphs are DOS's, and marked unusable in sanitizer builds.
bool g_arena_guarded = false;
OpenFile g_files[kHandleCount];
uint16_t g_last_error = 0;
// The current directory's host folder, which every file name is relative to: AT_FDCWD, or a
// descriptor of the configured folder (-1 when it could not be opened: every file call fails).
int g_folder = AT_FDCWD;
int g_folder_error = 0;  // why the folder could not be opened
// The lock on one file's name (lock_fd -1: none held), taken when the program opens or
// creates the file. A program reads the file, works out what it saves and writes the new file
// in one step: the lock lasts from the open until the new file is closed in the old one's place,
// and at most kLockKeptAfterClose after a close that no new file follows.
struct FileLock {
    int fd = -1;
    std::string name;
    MachineTime release_at = kNever;
};
FileLock g_lock;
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

OpenFile* FileOf(int handle) {
    if (handle < kFirstFileHandle || handle >= kHandleCount || g_files[handle].fd < 0) {
        g_last_error = kDosErrorInvalidHandle;
        return nullptr;
    }
    return &g_files[handle];
}

int NewHandle(OpenFile file) {
    for (int handle = kFirstFileHandle; handle < kHandleCount; ++handle) {
        if (g_files[handle].fd < 0) {
            g_files[handle] = std::move(file);
            return handle;
        }
    }
    if (file.replacing) {
        AbandonReplacement(&file.replacement);
    } else {
        close(file.fd);
    }
    g_last_error = kDosErrorTooManyOpenFiles;
    return -1;
}

// The DOS error for a failed host call (errno 0: not a regular file).
uint16_t DosErrorFor(int error) {
    switch (error) {
        case ENOENT:
            return kDosErrorFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kDosErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosErrorTooManyOpenFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDosErrorDiskFull;
        case EIO:
            return kDosErrorWriteFault;
        default:
            return kDosErrorAccessDenied;
    }
}

// Sets the program's DOS error and tells the host why the file could not be read or saved.
void Fail(FileAction action, const std::string& name, const std::string& host_path, int error) {
    g_last_error = DosErrorFor(error);
    const Host* host = CurrentHost();
    if (!host || !host->file_problem) return;
    std::string shown = host_path;
    if (!shown.empty() && shown[0] != '/') {
        std::string folder = Config().dos_folder;
        char current[4096];
        if (folder.empty() && getcwd(current, sizeof current)) folder = current;
        if (!folder.empty()) shown = folder + "/" + shown;
    }
    host->file_problem(FileProblem{action, name.c_str(), shown.c_str(), error});
}

// A write or a flush of `file` failed: its save has failed, and it is told once. A new file
// that failed never takes the old one's place.
void SaveFailed(OpenFile* file, int error) {
    if (file->failed) {
        g_last_error = DosErrorFor(error);
    } else {
        Fail(FileAction::kSave, file->name, file->replacing ? file->replacement.target : file->name,
             error);
    }
    file->failed = true;
}

void ReleaseLock() {
    UnlockHostFile(g_lock.fd);
    g_lock = FileLock{};
    DeviceEventsChanged();
}

// Holds the lock of `host_name` until further notice. When another program keeps it past the
// wait, or something that is no lock file stands in its place, the program goes on without it
// and the player is told. A lock file that cannot be made (a folder the program may not write,
// a name too long) needs no word of its own: the save fails for the same reason and says so.
void HoldLock(const std::string& host_name) {
    if (g_lock.fd >= 0 && g_lock.name == host_name) {
        g_lock.release_at = kNever;
        DeviceEventsChanged();
        return;
    }
    if (g_lock.fd >= 0) ReleaseLock();
    int error = 0;
    const int fd = LockHostFile(g_folder, host_name, kLockWaitMs, &error);
    if (fd >= 0) {
        g_lock = FileLock{fd, host_name, kNever};
        return;
    }
    if (error != EWOULDBLOCK && error != 0) return;
    const uint16_t last_error = g_last_error;
    Fail(FileAction::kLock, host_name, host_name, error);
    g_last_error = last_error;
}

// The file is closed: the lock waits a little for the new file that may follow.
void KeepLockForAWhile() {
    if (g_lock.fd < 0) return;
    g_lock.release_at = Now() + kLockKeptAfterClose;
    DeviceEventsChanged();
}

void Advance(MachineTime now) {
    if (g_lock.fd >= 0 && now >= g_lock.release_at) ReleaseLock();
}

MachineTime NextEvent() {
    return g_lock.fd >= 0 ? g_lock.release_at : kNever;
}

// The host name for a DOS name; false (path not found) for a name DOS would refuse.
bool CheckedHostName(const char* name, std::string* host_name) {
    if (HostName(name, host_name)) return true;
    g_last_error = kDosErrorPathNotFound;
    return false;
}

// False, with the reason told, when the folder every file is in could not be opened.
bool FolderUsable(FileAction action, const std::string& host_name) {
    if (g_folder != -1) return true;
    Fail(action, host_name, host_name, g_folder_error);
    return false;
}

int OpenExisting(const char* name, bool for_writing) {
    std::string host_name;
    if (!CheckedHostName(name, &host_name)) return -1;
    if (!FolderUsable(for_writing ? FileAction::kSave : FileAction::kRead, host_name)) return -1;
    HoldLock(host_name);
    int error;
    const int fd = OpenRegularFile(g_folder, host_name, for_writing ? O_RDWR : O_RDONLY, &error);
    if (fd < 0) {
        KeepLockForAWhile();
        // A file that is not there is what a program looks for first; nobody needs telling.
        if (error == ENOENT) {
            g_last_error = kDosErrorFileNotFound;
        } else {
            Fail(for_writing ? FileAction::kSave : FileAction::kRead, host_name, host_name, error);
        }
        return -1;
    }
    OpenFile file;
    file.fd = fd;
    file.name = host_name;
    return NewHandle(std::move(file));
}

int CreateReplacement(const char* name) {
    std::string host_name;
    if (!CheckedHostName(name, &host_name)) return -1;
    if (!FolderUsable(FileAction::kSave, host_name)) return -1;
    HoldLock(host_name);
    OpenFile file;
    int error;
    if (!BeginReplacement(g_folder, host_name, &file.replacement, &error)) {
        ReleaseLock();
        std::string target;
        int ignored;
        Fail(FileAction::kSave, host_name,
             ResolveLinks(g_folder, host_name, &target, &ignored) ? target : host_name, error);
        return -1;
    }
    file.fd = file.replacement.fd;
    file.name = host_name;
    file.replacing = true;
    return NewHandle(std::move(file));
}

void OpenFolder(const std::string& folder) {
    if (g_folder >= 0) close(g_folder);
    g_folder = AT_FDCWD;
    if (!folder.empty()) g_folder = OpenHostFolder(folder, &g_folder_error);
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
    g_last_error = 0;
    for (OpenFile& file : g_files) {
        file = OpenFile{};
    }
    UnlockHostFile(g_lock.fd);
    g_lock = FileLock{};
}

}  // namespace

extern const Device DosDevice = {"dos", Reset, Advance, NextEvent};

void DosCloseAllFiles() {
    for (int handle = kFirstFileHandle; handle < kHandleCount; ++handle) {
        OpenFile& file = g_files[handle];
        // A program that ends without closing a new file never finished writing it.
        if (file.replacing) {
            AbandonReplacement(&file.replacement);
        } else if (file.fd >= 0) {
            close(file.fd);
        }
        file = OpenFile{};
    }
    ReleaseLock();
}

uint16_t DosLastError() {
    return g_last_error;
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
    return OpenExisting(name, for_writing);
}

int DosCreate(const char* name, uint8_t) {
    YieldPoint();
    return CreateReplacement(name);
}

int DosRead(int handle, uint8_t* buffer, uint16_t count) {
    YieldPoint();
    OpenFile* file = FileOf(handle);
    if (!file) {
        return -1;
    }
    size_t total = 0;
    while (total < count) {
        ssize_t got = read(file->fd, buffer + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail(FileAction::kRead, file->name, file->name, errno);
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
    OpenFile* file = FileOf(handle);
    if (!file) {
        return -1;
    }
    bool written;
    if (count == 0) {
        // A write of no bytes sets the file's end at the current position.
        off_t position = lseek(file->fd, 0, SEEK_CUR);
        written = position >= 0 && ftruncate(file->fd, position) == 0;
    } else {
        written = WriteAll(file->fd, buffer, count);
    }
    if (written) {
        return count;
    }
    SaveFailed(file, errno);
    return -1;
}

bool DosCommit(int handle) {
    YieldPoint();
    OpenFile* file = FileOf(handle);
    if (!file) {
        return false;
    }
    if (FlushHostFile(file->fd)) {
        return true;
    }
    // A failed write-back is reported by one flush only: the next one, at the close, would
    // succeed and put a file that lost its bytes in the old one's place.
    SaveFailed(file, errno);
    return false;
}

bool DosClose(int handle) {
    YieldPoint();
    OpenFile* file = FileOf(handle);
    if (!file) {
        return false;
    }
    bool closed;
    if (!file->replacing) {
        closed = close(file->fd) == 0;
    } else if (file->failed) {
        AbandonReplacement(&file->replacement);
        closed = false;
    } else {
        int error;
        closed = FinishReplacement(&file->replacement, &error);
        if (!closed) {
            Fail(FileAction::kSave, file->name, file->replacement.target, error);
        }
    }
    const bool replaced = file->replacing;
    *file = OpenFile{};
    if (replaced) {
        ReleaseLock();
    } else {
        KeepLockForAWhile();
    }
    return closed;
}

bool DosRename(const char* from, const char* to) {
    YieldPoint();
    std::string host_from;
    std::string host_to;
    if (!CheckedHostName(from, &host_from) || !CheckedHostName(to, &host_to)) {
        return false;
    }
    if (renameat(g_folder, host_from.c_str(), g_folder, host_to.c_str()) != 0) {
        g_last_error = DosErrorFor(errno);
        return false;
    }
    return true;
}

bool DosDelete(const char* name) {
    YieldPoint();
    std::string host_name;
    if (!CheckedHostName(name, &host_name)) {
        return false;
    }
    if (unlinkat(g_folder, host_name.c_str(), 0) != 0) {
        g_last_error = DosErrorFor(errno);
        return false;
    }
    return true;
}

void DosWriteStdout(const char* text, size_t length) {
    YieldPoint();
    const Host* host = CurrentHost();
    if (host != nullptr) host->write_output(text, length);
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

void DosRecorderMark(uint8_t mark, const uint8_t* record, uint8_t size) {
    YieldPoint();
    NotifyRunMark(mark, record, size);
}

uint16_t DosMultiplex(uint16_t ax) {
    YieldPoint();
    if (ax == kWindowsCheck) {
        return static_cast<uint16_t>((ax & 0xFF00) | g_windows_al);
    }
    return ax;
}

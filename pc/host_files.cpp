// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/host_api/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// As many links as the kernel follows on its own before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr mode_t kPermissionBits = 07777;
// How many names beside the target a new file may try before the save gives up.
constexpr int kReplacementNames = 100;
// How often a lock another program holds is tried again.
constexpr long kLockRetryNanoseconds = 5 * 1000 * 1000;
constexpr int kLockRetriesPerSecond = 200;

int OpenRetrying(int folder, const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = openat(folder, path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link's text as a path: a relative one is relative to the link's folder.
std::string LinkDestination(const std::string& link, const std::string& text) {
    if (!text.empty() && text[0] == '/') return text;
    const size_t slash = link.rfind('/');
    return slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
}

// The file at `path` as it is now: false with *error = 0 when it exists and is not a regular
// file, or with errno when it cannot be looked at (ENOENT: there is none).
bool RegularFileStatus(int folder, const std::string& path, struct stat* status, int* error) {
    if (fstatat(folder, path.c_str(), status, 0) != 0) {
        *error = errno;
        return false;
    }
    if (!S_ISREG(status->st_mode)) {
        *error = 0;
        return false;
    }
    return true;
}

// Flushes the folder so that a rename in it survives a power loss. It is done after the
// rename has already put the new file in place, so a folder that cannot be opened (one the
// user may write but not list) or flushed does not undo the save.
void FlushFolder(int folder, const std::string& path) {
    const int fd = OpenRetrying(folder, path.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return;
    FlushHostFile(fd);
    close(fd);
}

// Creates the new file under the first free name beside `target`. A name that is taken is
// passed over and never removed: a file left there by a process that was killed cannot be
// told from one that another process with the same id (in another process namespace, or on
// another machine sharing the folder) is writing now.
int CreateReplacementFile(int folder, const std::string& target, std::string* temp) {
    for (int attempt = 0; attempt < kReplacementNames; ++attempt) {
        *temp = ReplacementPath(target, attempt);
        const int fd = OpenRetrying(folder, temp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                                    kNewFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The lock file's descriptor: an existing one is opened for reading when it may not be
// written (flock needs no more), a missing one is made.
int OpenLockFile(int folder, const std::string& path, int* error) {
    const int flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd = OpenRetrying(folder, path.c_str(), O_RDWR | O_CREAT | flags, kNewFileMode);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = OpenRetrying(folder, path.c_str(), O_RDONLY | flags, 0);
    }
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        *error = 0;
        return -1;
    }
    return fd;
}

}  // namespace

// Writes `bytes` into the new file `fd` and flushes and closes it; false with errno.
bool WriteNewFile(int fd, const std::vector<uint8_t>& bytes) {
    bool written = WriteAll(fd, bytes.data(), bytes.size()) && FlushHostFile(fd);
    const int error = errno;
    if (close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

bool CreateWholeFile(int folder, const std::string& path, const std::vector<uint8_t>& bytes,
                     int* error) {
    std::string temp;
    int fd = CreateReplacementFile(folder, path, &temp);
    bool written = fd >= 0 && WriteNewFile(fd, bytes);
    // A link is made only under a free name: it never replaces what is there.
    bool linked = written && linkat(folder, temp.c_str(), folder, path.c_str(), 0) == 0;
    *error = errno;
    if (fd >= 0) unlinkat(folder, temp.c_str(), 0);
    if (written && !linked && *error != EEXIST) {
        // A file system without links: the file is made under its name, by this call alone.
        fd = OpenRetrying(folder, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                          kNewFileMode);
        linked = fd >= 0 && WriteNewFile(fd, bytes);
        *error = errno;
        if (fd >= 0 && !linked) unlinkat(folder, path.c_str(), 0);
    }
    if (linked) FlushFolder(folder, FolderOf(path));
    return linked;
}

int LockHostFile(int folder, const std::string& path, int wait_ms, int* error) {
    std::string target;
    if (!ResolveLinks(folder, path, &target, error)) return -1;
    const int fd = OpenLockFile(folder, LockFilePath(target), error);
    if (fd < 0) return -1;
    const int tries = 1 + wait_ms * kLockRetriesPerSecond / 1000;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) {
            const timespec pause = {0, kLockRetryNanoseconds};
            nanosleep(&pause, nullptr);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
    }
    *error = errno == EINTR ? EWOULDBLOCK : errno;
    close(fd);
    return -1;
}

std::string LockFilePath(const std::string& target) {
    return FolderOf(target) + "/." + NameOf(target) + ".lock";
}

void UnlockHostFile(int lock) {
    if (lock < 0) return;
    flock(lock, LOCK_UN);
    close(lock);
}

int OpenHostFolder(const std::string& path, int* error) {
    int fd = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0 && errno == EACCES)
        fd = OpenRetrying(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY, 0);
    if (fd < 0) *error = errno;
    return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadWholeFile(int folder, const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   int* error) {
    bytes->clear();
    const int fd = OpenRegularFile(folder, path, O_RDONLY, error);
    if (fd < 0) return false;
    uint8_t chunk[64 * 1024];
    bool read_whole = false;
    while (bytes->size() <= limit) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = errno;
            break;
        }
        if (got == 0) {
            read_whole = true;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    close(fd);
    if (read_whole) return true;
    if (bytes->size() > limit) *error = EFBIG;
    bytes->clear();
    return false;
}

bool FlushHostFile(int fd) {
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot flush such a file says EINVAL; there is nothing more to do.
    return result == 0 || errno == EINVAL;
}

bool ResolveLinks(int folder, const std::string& path, std::string* target, int* error) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat status;
        if (fstatat(folder, current.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                *error = errno;
                return false;
            }
            *target = current;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            *target = current;
            return true;
        }
        char text[4096];
        const ssize_t length = readlinkat(folder, current.c_str(), text, sizeof text);
        if (length < 0 || static_cast<size_t>(length) >= sizeof text) {
            *error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        current = LinkDestination(current, std::string(text, static_cast<size_t>(length)));
    }
    *error = ELOOP;
    return false;
}

int OpenRegularFile(int folder, const std::string& path, int flags, int* error) {
    struct stat status;
    // Only a regular file is opened at all: opening a FIFO waits for a writer, and opening a
    // device can act on it.
    if (!RegularFileStatus(folder, path, &status, error)) return -1;
    const int fd = OpenRetrying(folder, path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // The name may have been pointed elsewhere between the look and the open.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        *error = 0;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string ReplacementPath(const std::string& target, int attempt) {
    std::string path = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(getpid());
    return attempt == 0 ? path : path + "." + std::to_string(attempt);
}

bool BeginReplacement(int folder, const std::string& path, HostReplacement* replacement,
                      int* error) {
    std::string target;
    if (!ResolveLinks(folder, path, &target, error)) return false;
    struct stat status;
    const bool exists = RegularFileStatus(folder, target, &status, error);
    if (!exists && *error != ENOENT) return false;
    if (exists) {
        // What cannot be read cannot have been loaded: replacing it would lose it unseen.
        const int fd = OpenRegularFile(folder, target, O_RDWR, error);
        if (fd < 0) return false;
        close(fd);
    }
    std::string temp;
    const int fd = CreateReplacementFile(folder, target, &temp);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    if (exists) fchmod(fd, status.st_mode & kPermissionBits);
    *replacement = {folder, fd, temp, target};
    return true;
}

bool FinishReplacement(HostReplacement* replacement, int* error) {
    const bool flushed = FlushHostFile(replacement->fd);
    if (!flushed) *error = errno;
    const bool closed = close(replacement->fd) == 0;
    if (flushed && !closed) *error = errno;
    replacement->fd = -1;
    if (!flushed || !closed ||
        renameat(replacement->folder, replacement->temp_path.c_str(), replacement->folder,
                 replacement->target.c_str()) != 0) {
        if (flushed && closed) *error = errno;
        unlinkat(replacement->folder, replacement->temp_path.c_str(), 0);
        return false;
    }
    FlushFolder(replacement->folder, FolderOf(replacement->target));
    return true;
}

void AbandonReplacement(HostReplacement* replacement) {
    if (replacement->fd >= 0) close(replacement->fd);
    replacement->fd = -1;
    unlinkat(replacement->folder, replacement->temp_path.c_str(), 0);
}

bool ReplaceWholeFile(int folder, const std::string& path, const std::vector<uint8_t>& bytes,
                      int* error) {
    HostReplacement replacement;
    if (!BeginReplacement(folder, path, &replacement, error)) return false;
    if (!WriteAll(replacement.fd, bytes.data(), bytes.size())) {
        *error = errno;
        AbandonReplacement(&replacement);
        return false;
    }
    return FinishReplacement(&replacement, error);
}

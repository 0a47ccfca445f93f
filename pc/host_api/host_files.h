// SPDX-License-Identifier: GPL-2.0-or-later
// Files on the host's disk, as the DOS's files and the hosts' own (replays, settings) use
// them: only regular files are opened (a FIFO, a device or a directory under a file's name is
// never read, written or waited on), and a file that is written replaces the old one whole, or
// not at all. Paths are relative to the folder descriptor `folder` (AT_FDCWD: the process's
// current directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The path a symbolic link chain at `path` ends in (`path` itself when it is no link, also
// when that end does not exist yet). False with *error (ELOOP, or lstat's errno).
bool ResolveLinks(int folder, const std::string& path, std::string* target, int* error);

// Opens the existing regular file at `path` (links followed) with `flags` (O_RDONLY or
// O_RDWR) without ever blocking. -1 with *error: errno, or 0 when it is not a regular file.
int OpenRegularFile(int folder, const std::string& path, int flags, int* error);

// A descriptor of the folder at `path` to reach its files through: one that lists it, or,
// for a folder the user may enter but not list, one that only reaches into it. -1 with *error.
int OpenHostFolder(const std::string& path, int* error);

// Writes all `length` bytes, again when interrupted. False with errno (ENOSPC when the file
// system took no byte).
bool WriteAll(int fd, const uint8_t* data, size_t length);

// Reads the regular file at `path` whole when it holds at most `limit` bytes. False with
// *error: errno, 0 when it is not a regular file, EFBIG when it is larger.
bool ReadWholeFile(int folder, const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   int* error);

// fsync, again when interrupted; true also where the file system cannot flush such a file.
// False with errno.
bool FlushHostFile(int fd);

// The name the new file for `target` takes at the given attempt: a hidden name beside it, with
// the process id (attempt 0), then with the attempt's number after it.
std::string ReplacementPath(const std::string& target, int attempt);

// A new file being written in place of `target`.
struct HostReplacement {
    int folder = -1;  // not owned
    int fd = -1;
    std::string temp_path;
    std::string target;
};

// Starts replacing the file at `path`; a symbolic link stays and its target is replaced. The
// new file is one of our own beside the target (created exclusively under a name nobody
// holds, never through a link).
// An existing target that cannot be both read and written, or is not a regular file, is never
// replaced. False with *error (errno, or 0 for a file that is not a regular file).
bool BeginReplacement(int folder, const std::string& path, HostReplacement* replacement,
                      int* error);
// Flushes the new file, renames it over the target and flushes the folder. When the flush or
// the rename fails the new file is removed and the target keeps its old bytes; false with
// *error.
bool FinishReplacement(HostReplacement* replacement, int* error);
// Removes the new file; the target stays as it was.
void AbandonReplacement(HostReplacement* replacement);

// Writes a new file at `path` with `bytes`, whole or not at all, and never in place of a file
// that is there: false with *error (EEXIST when the name is taken, by any kind of file).
bool CreateWholeFile(int folder, const std::string& path, const std::vector<uint8_t>& bytes,
                     int* error);

// An advisory lock between programs on the file at `path` (a link's target), held on a lock
// file beside it: ".NAME.lock", made when missing and never removed (a removed one would let
// two programs each hold the lock of a different file). It is the one form of lock every
// platform has to give. Waits at most `wait_ms` for another program to let it go. The lock's
// descriptor, or -1 with *error: EWOULDBLOCK when another program held it all along, 0 when
// the lock file is not a regular file, errno otherwise.
int LockHostFile(int folder, const std::string& path, int wait_ms, int* error);
// The lock file of the file at `target` (a path with no link left to follow).
std::string LockFilePath(const std::string& target);
// Lets the lock go (and closes its descriptor).
void UnlockHostFile(int lock);

// Replaces the file at `path` with `bytes` whole, as BeginReplacement and FinishReplacement
// do. False with *error, the old file as it was.
bool ReplaceWholeFile(int folder, const std::string& path, const std::vector<uint8_t>& bytes,
                      int* error);

// SPDX-License-Identifier: GPL-2.0-or-later
// Writing 16-bit stereo audio as a WAV file, frame by frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
  public:
    WavFile() = default;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    ~WavFile();

    // Creates the file with room for its header. False with a reason in `error`.
    bool Open(const std::string& path, uint32_t rate, std::string* error);
    // Appends interleaved stereo frames.
    bool Append(const int16_t* stereo, int frames);
    // Writes the header with the final sizes and closes the file.
    bool Close(std::string* error);

  private:
    FILE* file_ = nullptr;
    uint32_t rate_ = 0;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

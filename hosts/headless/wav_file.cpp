// SPDX-License-Identifier: GPL-2.0-or-later
// The RIFF WAVE layout: a 44-byte header (RIFF, fmt, data chunks), then little-endian
// samples.
#include "hosts/headless/wav_file.h"

#include <cerrno>
#include <cstring>

namespace {

// Streams samples to disk behind a blank header, because the header's sizes are known only at the
// end. Open writes 44 zero bytes, Append adds samples and counts frames, and Close goes back to
// the start to write the real header. A failed sample write is remembered, so Close reports it as
// well.
constexpr int kHeaderBytes = 44;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kFormatChunkBytes = 16;
// 2 channels of 16 bits make 4 bytes a frame.
constexpr uint32_t kFrameBytes = kChannels * kBitsPerSample / 8;

void PutWord(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(uint8_t* out, uint32_t value) {
    PutWord(out, static_cast<uint16_t>(value));
    PutWord(out + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

// Closes a file that Close never reached; its header is then still the zeros from Open.
WavFile::~WavFile() {
    if (file_) {
        std::fclose(file_);
    }
}

bool WavFile::Open(const std::string& path, uint32_t rate, std::string* error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        *error = std::strerror(errno);
        return false;
    }
    rate_ = rate;
    uint8_t header[kHeaderBytes] = {};
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WavFile::Append(const int16_t* stereo, int frames) {
    for (int i = 0; i < frames * kChannels; ++i) {
        uint8_t bytes[2];
        // Low byte first whatever the host's byte order; the cast keeps the bit pattern, so -2 is
        // written as FE FF.
        PutWord(bytes, static_cast<uint16_t>(stereo[i]));
        if (std::fwrite(bytes, 1, 2, file_) != 2) {
            failed_ = true;
        }
    }
    frames_ += static_cast<uint64_t>(frames);
    return !failed_;
}

bool WavFile::Close(std::string* error) {
    const uint32_t data_bytes = static_cast<uint32_t>(frames_ * kFrameBytes);
    uint8_t header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    // RIFF counts what follows its first 8 bytes: 100 frames are 400 data bytes, giving 436 here
    // and 400 at offset 40.
    PutDword(header + 4, data_bytes + kHeaderBytes - 8);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutDword(header + 16, kFormatChunkBytes);
    PutWord(header + 20, kFormatPcm);
    PutWord(header + 22, kChannels);
    PutDword(header + 24, rate_);
    PutDword(header + 28, rate_ * kFrameBytes);
    PutWord(header + 32, static_cast<uint16_t>(kFrameBytes));
    PutWord(header + 34, kBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    PutDword(header + 40, data_bytes);
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    // fclose stands first so that the file is closed even after a failed step; it can fail itself
    // while flushing.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        *error = std::strerror(errno);
    }
    return ok;
}

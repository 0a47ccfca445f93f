// SPDX-License-Identifier: GPL-2.0-or-later
// PNG output through libpng. The files carry no time stamp, so the same picture always gives
// the same bytes.
#include "hosts/desktop/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Encodes RGB pictures with libpng and enlarges them by whole factors. WritePng and WriteNewPng
// open the file in their own ways and hand it to WriteToFile, which owns it from then on and
// closes it on success and failure alike. PngWriter holds the libpng structures and the file, so
// an early return releases them, and Encode turns libpng's error jump into a plain false.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    ~PngWriter() {
        if (png) {
            png_destroy_write_struct(&png, info ? &info : nullptr);
        }
        if (file) {
            std::fclose(file);
        }
    }
};

// libpng reports an error by jumping back to the setjmp, which then returns nonzero. The jump
// would skip destructors of objects made after it, so the writer lives in the caller.
bool Encode(PngWriter& writer, const RgbImage& image) {
    if (setjmp(png_jmpbuf(writer.png))) {
        return false;
    }
    png_init_io(writer.png, writer.file);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(writer.png, &image.rgb[static_cast<size_t>(y * image.width * 3)]);
    }
    png_write_end(writer.png, nullptr);
    return true;
}

bool WriteToFile(FILE* file, const RgbImage& image, std::string* error) {
    PngWriter writer;
    writer.file = file;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info || !Encode(writer, image)) {
        *error = "the PNG encoder failed";
        return false;
    }
    // Taken from the writer first, or its destructor would close the file again. Buffered bytes
    // may be written only by this fclose, so a full disk can show up here.
    writer.file = nullptr;
    if (std::fclose(file) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    return WriteToFile(file, image, error);
}

bool WriteNewPng(const std::string& path, const RgbImage& image, int* errno_value,
                 std::string* error) {
    constexpr mode_t kNewFileMode = 0644;
    *errno_value = 0;
    // O_EXCL makes the test for an existing file and the creation one step, so no other process
    // can slip a file in between.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        *errno_value = errno;
        *error = std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (WriteToFile(file, image, error)) return true;
    // Reached only once this call has created the file, so an older one is never removed.
    unlink(path.c_str());
    return false;
}

RgbImage ScaledUp(const RgbImage& image, int factor) {
    RgbImage scaled;
    scaled.width = image.width * factor;
    scaled.height = image.height * factor;
    scaled.rgb.reserve(static_cast<size_t>(scaled.width) * static_cast<size_t>(scaled.height) * 3);
    for (int y = 0; y < scaled.height; ++y) {
        // Both coordinates divide back to the source pixel: with width 320 and factor 3, x = 7 and
        // y = 4 give row = 1 * 320 * 3 = 960 and at = 960 + 2 * 3 = 966.
        const size_t row = static_cast<size_t>(y / factor) * static_cast<size_t>(image.width) * 3;
        for (int x = 0; x < scaled.width; ++x) {
            const size_t at = row + static_cast<size_t>(x / factor) * 3;
            scaled.rgb.insert(scaled.rgb.end(), image.rgb.begin() + static_cast<long>(at),
                              image.rgb.begin() + static_cast<long>(at + 3));
        }
    }
    return scaled;
}

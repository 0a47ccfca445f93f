// SPDX-License-Identifier: GPL-2.0-or-later
// PNG output through libpng. The files carry no time stamp, so the same picture always gives
// the same bytes.
#include "hosts/headless/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Encodes an RGB picture into a file with libpng. WritePng opens the file and creates the two
// libpng structs, and Encode makes the calls that produce the output. The PngWriter in WritePng's
// frame owns all three handles, so an early return releases whatever has been acquired by then.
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

bool Encode(PngWriter& writer, const RgbImage& image) {
    // libpng reports an error by jumping back here, where setjmp then returns non-zero. The
    // handles live in the caller's PngWriter, so they outlast the jump and its destructor frees
    // them.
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

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    PngWriter writer;
    writer.file = std::fopen(path.c_str(), "wb");
    if (!writer.file) {
        *error = std::strerror(errno);
        return false;
    }
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info || !Encode(writer, image)) {
        *error = "the PNG encoder failed";
        return false;
    }
    // Buffered data may reach the disk only at fclose, so its result decides success. Clearing
    // writer.file first keeps the destructor from closing the file twice.
    FILE* file = writer.file;
    writer.file = nullptr;
    if (std::fclose(file) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

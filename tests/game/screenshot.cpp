/*
 * Turns a snapshot of the 320 x 200 palette screen into an RGB PNG built up in memory, then writes
 * it out in one go. The rows are expanded to RGB first and then wrapped in a zlib stream without
 * compression, so no compression library is needed. One helper frames each chunk with its length
 * and checksum. The chunks have to follow the signature in the order header, data, end.
 */
#include "tests/game/screenshot.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers the type and the data but not the length, which is why those two are
    // joined in body first.
    PutBigEndian(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t position = 0;
    // The body runs once even for empty input, because the stream needs a block marked as last.
    do {
        // A stored block holds its length in 16 bits. A screenshot has 600 rows of 2881 bytes,
        // which takes 27 blocks.
        const size_t length = std::min<size_t>(65535, raw.size() - position);
        const bool last = position + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + long(position), raw.begin() + long(position + length));
        position += length;
    } while (position < raw.size());
    // The stream ends with the Adler-32 sum of the raw bytes, high byte first, unlike the block
    // lengths above, which are low byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, b << 16 | a);
    return out;
}

}  // namespace

bool SaveScreenshot(const DisplaySnapshot& display, const std::string& name) {
    const char* directory = std::getenv("KX_SHOT_DIR");
    if (!directory) return false;
    // Three times the screen's size, each pixel a 3 x 3 block, so details can be seen.
    constexpr int kScale = 3;
    constexpr int kWidth = 320 * kScale, kHeight = 200 * kScale;
    std::vector<uint8_t> raw;
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t index = display.pixels[y / kScale * 320 + x / kScale];
            // Palette components run from 0 to 63 and are stretched to 0 to 255: 63 gives 255, and
            // 32 gives 8160 / 63 = 129.
            for (int c = 0; c < 3; ++c)
                raw.push_back(uint8_t(display.palette[index * 3 + c] * 255 / 63));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, kWidth);
    PutBigEndian(header, kHeight);
    // Eight bits a channel and colour type 2 (RGB without a palette), then the standard
    // compression and filter methods and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Stored(raw));
    PutChunk(png, "IEND", {});
    std::ofstream file(std::string(directory) + "/" + name + ".png", std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(file);
}

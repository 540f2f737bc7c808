/*
 * Converts between RGBA pixels and PNG through FreeImage, and checks a PNG's two ends without
 * decoding it. Writing encodes into memory first and only then passes the finished bytes to the
 * atomic file writer, so a failed encode touches no file. Rows stay bottom first in memory in both
 * directions, which is why neither loop flips them.
 */
#include "tools/common/png_image.h"

#include <FreeImage.h>

#include <array>
#include <cstring>
#include <fstream>

#include "tools/common/atomic_file.h"

namespace orvanth::tools {

namespace {

// Owns one FreeImage bitmap and unloads it on every return path; null is allowed, so callers can
// test the result after wrapping it.
struct Bitmap {
    FIBITMAP* bitmap;
    ~Bitmap() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
};

// Owns a growing in-memory stream that FreeImage writes the encoded file into.
struct Memory {
    FIMEMORY* memory = FreeImage_OpenMemory();
    ~Memory() {
        if (memory != nullptr) FreeImage_CloseMemory(memory);
    }
};

}  // namespace

bool encodePng(const PixelsRGBA8& pixels, std::vector<std::uint8_t>& png) {
    const Bitmap image{FreeImage_Allocate(pixels.width, pixels.height, 24)};
    if (image.bitmap == nullptr) return false;
    // The image library keeps its rows bottom row first as the GL does, with the bytes of a pixel in its own order.
    for (int y = 0; y < pixels.height; ++y) {
        // The row address is asked for each time because FreeImage pads rows to four bytes: 5
        // pixels take 15 bytes but occupy 16.
        BYTE* line = FreeImage_GetScanLine(image.bitmap, y);
        // Source rows are packed without padding, so row 2 of a picture 5 pixels wide starts at
        // byte 2 * 5 * 4 = 40.
        const std::uint8_t* source = &pixels.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) * 4];
        for (int x = 0; x < pixels.width; ++x, line += 3, source += 4) {
            line[FI_RGBA_RED] = source[0];
            line[FI_RGBA_GREEN] = source[1];
            line[FI_RGBA_BLUE] = source[2];
        }
    }
    const Memory memory;
    if (memory.memory == nullptr || !FreeImage_SaveToMemory(FIF_PNG, image.bitmap, memory.memory, PNG_Z_BEST_SPEED)) {
        return false;
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired bytes still belong to the stream, so they are copied out before it closes.
    if (!FreeImage_AcquireMemory(memory.memory, &data, &size)) return false;
    png.assign(data, data + size);
    return true;
}

bool writePng(const std::string& path, const PixelsRGBA8& pixels, std::string& error) {
    std::vector<std::uint8_t> png;
    if (!encodePng(pixels, png)) {
        error = "cannot encode " + path + " as PNG";
        return false;
    }
    return writeFileAtomically(path, png.data(), png.size(), error);
}

std::optional<PngSize> wholePngSize(const std::string& path) {
    // Signature, then the header chunk: length 13, "IHDR", width and height big-endian.
    constexpr std::array<unsigned char, 16> kStart{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The end chunk: length 0, "IEND", its fixed checksum.
    constexpr std::array<unsigned char, 12> kEnd{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::ifstream file(path, std::ios::binary);
    // The 16 fixed bytes are followed by four of width and four of height, 24 in all.
    std::array<unsigned char, 24> start{};
    std::array<unsigned char, 12> end{};
    if (!file.read(reinterpret_cast<char*>(start.data()), start.size())) return std::nullopt;
    // The end chunk is looked for at the very end, so a file with extra bytes after it is refused
    // too.
    if (!file.seekg(-static_cast<std::streamoff>(end.size()), std::ios::end)) return std::nullopt;
    if (!file.read(reinterpret_cast<char*>(end.data()), end.size())) return std::nullopt;
    if (std::memcmp(start.data(), kStart.data(), kStart.size()) != 0 || end != kEnd) return std::nullopt;
    const auto bigEndian = [&](std::size_t at) {
        // The bytes 0, 0, 5, 0 give 5 << 8 = 1280. Widening to 32 unsigned bits first keeps the
        // shift by 24 well defined.
        return static_cast<int>((std::uint32_t{start[at]} << 24) | (std::uint32_t{start[at + 1]} << 16) |
                                (std::uint32_t{start[at + 2]} << 8) | std::uint32_t{start[at + 3]});
    };
    return PngSize{bigEndian(16), bigEndian(20)};
}

std::optional<PixelsRGBA8> readPng(const std::string& path) {
    const Bitmap loaded{FreeImage_Load(FIF_PNG, path.c_str(), 0)};
    if (loaded.bitmap == nullptr) return std::nullopt;
    // The conversion makes a second bitmap, so both have their own owner. With 32 bits per pixel
    // whatever the file held, the loop below can step by four.
    const Bitmap image{FreeImage_ConvertTo32Bits(loaded.bitmap)};
    if (image.bitmap == nullptr) return std::nullopt;
    PixelsRGBA8 pixels;
    pixels.width = static_cast<GLint>(FreeImage_GetWidth(image.bitmap));
    pixels.height = static_cast<GLint>(FreeImage_GetHeight(image.bitmap));
    pixels.rgba.reserve(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4);
    for (int y = 0; y < pixels.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(image.bitmap, y);
        for (int x = 0; x < pixels.width; ++x, line += 4) {
            // Alpha is set to opaque even when the file has its own.
            pixels.rgba.insert(pixels.rgba.end(), {line[FI_RGBA_RED], line[FI_RGBA_GREEN], line[FI_RGBA_BLUE], 255});
        }
    }
    return pixels;
}

}  // namespace orvanth::tools

/*
 * Turns pixels read back from the GL into PNG bytes in memory, then into a file. The disk is
 * touched only once the encoding has succeeded, so a failed one leaves the path alone. Two small
 * structs own the FreeImage handles, so every return from the encoder releases them.
 */
#include "tools/capture/png_image.h"

#include <FreeImage.h>

#include "tools/capture/atomic_file.h"

namespace orvanth::capture {

namespace {

struct Bitmap {
    FIBITMAP* bitmap;
    ~Bitmap() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
};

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
        // Fetched anew for each row because FreeImage pads rows to four bytes: 5 pixels take 16
        // bytes, not 15.
        BYTE* line = FreeImage_GetScanLine(image.bitmap, y);
        // Widened before multiplying: row 16384 of a picture 32768 wide starts at byte 2^31, more
        // than an int holds.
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
    if (!FreeImage_AcquireMemory(memory.memory, &data, &size)) return false;
    // The bytes belong to the memory stream, which closes on return, so they are copied out here.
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

}  // namespace orvanth::capture

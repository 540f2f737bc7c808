#pragma once
// Pictures read back from the GL, as PNG files. The window shows no alpha, so the files hold RGB.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/readback.h"

namespace orvanth::tools {

// The PNG bytes of `pixels` (rows bottom row first, as the GL gives them), upright: the top row comes first.
bool encodePng(const PixelsRGBA8& pixels, std::vector<std::uint8_t>& png);

// Encodes and writes the file whole or not at all.
bool writePng(const std::string& path, const PixelsRGBA8& pixels, std::string& error);

// The width and height of a PNG file that is there whole: its signature and header at the start, its end chunk
// at the end. Nothing for a missing, cut short or foreign file. Reads a few bytes only.
struct PngSize {
    int width = 0;
    int height = 0;
    bool operator==(const PngSize&) const = default;
};
std::optional<PngSize> wholePngSize(const std::string& path);

// A PNG file's pixels as RGBA, bottom row first as the GL reads them; nothing when it does not decode.
std::optional<PixelsRGBA8> readPng(const std::string& path);

}  // namespace orvanth::tools

#pragma once
// Pictures read back from the GL, as PNG files. The window shows no alpha, so the files hold RGB.
#include <cstdint>
#include <string>
#include <vector>

#include "render/readback.h"

namespace orvanth::capture {

// The PNG bytes of `pixels` (rows bottom row first, as the GL gives them), upright: the top row comes first.
bool encodePng(const PixelsRGBA8& pixels, std::vector<std::uint8_t>& png);

// Encodes and writes the file whole or not at all.
bool writePng(const std::string& path, const PixelsRGBA8& pixels, std::string& error);

}  // namespace orvanth::capture

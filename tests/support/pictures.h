#pragma once
// Pictures in files for the capture tests: a small strip image to render with, PNG files read back, and how far
// two pictures differ.
#include <filesystem>
#include <optional>

#include "render/readback.h"

namespace orvanth::test {

// A strip of six 8 x 8 greeting cells: in cell c the alpha is high on a diagonal band that moves with c.
std::filesystem::path writeStripFixture(const std::filesystem::path& file);

// A PNG file's pixels as RGBA, bottom row first like a GL read; nullopt when it does not decode.
std::optional<PixelsRGBA8> readPng(const std::filesystem::path& file);

// The largest difference of any colour channel (alpha is not compared: the files hold RGB); 256 when the sizes differ.
int largestDifference(const PixelsRGBA8& a, const PixelsRGBA8& b);

}  // namespace orvanth::test

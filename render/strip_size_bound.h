#pragma once
// How large a strip image may be, decided from its size alone before its pixels are decoded (no GL, no decoder),
// so that a small file declaring an enormous image costs nothing.
#include <cstdint>
#include <optional>
#include <span>

namespace orvanth {

// The most decoded pixel memory a strip may take: 256 MiB, about fifty times the demo's own strip and room for
// six full-HD cells at 32 bits a pixel, far below what would stall or exhaust a normal machine.
inline constexpr std::uint64_t kMaxStripPixelBytes = std::uint64_t{256} << 20;

// Whether an image of width x height at bitsPerPixel fits: each side from 1 to maxSide (the GL's largest texture
// side) and its pixels, as uploaded, within kMaxStripPixelBytes. Bitmaps under 8 bits a pixel count as the 32-bit
// copy they are converted into before the upload.
bool stripSizeFits(std::uint64_t width, std::uint64_t height, unsigned bitsPerPixel, std::int64_t maxSide);

// The size of the first image of a GIF file, which is what the decoder allocates for; nothing when the bytes are
// not a GIF or end before that image's descriptor. (The decoder cannot read a GIF's header alone.)
struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
std::optional<ImageSize> gifFirstImageSize(std::span<const std::uint8_t> bytes);

// Whether each number of a portable anymap's header (P1 to P6, PF, Pf: width, height and, where there is one, the
// largest value) has at most 9 digits. The decoder reads them into an int without a check, and a longer number
// wraps into a size it then writes past.
bool portableAnymapNumbersFit(std::span<const std::uint8_t> bytes);

}  // namespace orvanth

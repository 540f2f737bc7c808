#include "render/strip_size_bound.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orvanth {

bool stripSizeFits(std::uint64_t width, std::uint64_t height, unsigned bitsPerPixel, std::int64_t maxSide) {
    if (width == 0 || height == 0 || maxSide <= 0) return false;
    const auto side = static_cast<std::uint64_t>(maxSide);
    if (width > side || height > side) return false;
    // Both sides are at most the GL's limit (a few tens of thousands), so the product cannot overflow.
    const std::uint64_t bits = std::max(bitsPerPixel < 8 ? 32u : bitsPerPixel, 1u);
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;  // rows padded to 4 bytes, as the decoder keeps them
    return rowBytes * height <= kMaxStripPixelBytes;
}

std::optional<ImageSize> gifFirstImageSize(std::span<const std::uint8_t> bytes) {
    const auto at = [&](std::size_t i) -> std::optional<std::uint8_t> {
        if (i >= bytes.size()) return std::nullopt;
        return bytes[i];
    };
    const auto little16 = [&](std::size_t i) -> std::optional<std::uint32_t> {
        const auto low = at(i), high = at(i + 1);
        if (!low || !high) return std::nullopt;
        return static_cast<std::uint32_t>(*low | (*high << 8));
    };
    if (bytes.size() < 13 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        return std::nullopt;
    // Header (6), logical screen descriptor (7), then the global colour table when its flag is set.
    std::size_t i = 13;
    if (bytes[10] & 0x80) i += 3u * (2u << (bytes[10] & 0x07));
    for (;;) {
        const auto introducer = at(i);
        if (!introducer) return std::nullopt;
        if (*introducer == 0x2C) {  // image descriptor: left, top, width, height
            const auto width = little16(i + 5), height = little16(i + 7);
            if (!width || !height) return std::nullopt;
            return ImageSize{*width, *height};
        }
        if (*introducer != 0x21) return std::nullopt;  // the trailer, or not a block at all
        // Extension: its label, then data sub-blocks, each led by its length, up to an empty one.
        i += 2;
        for (;;) {
            const auto length = at(i);
            if (!length) return std::nullopt;
            i += 1u + *length;
            if (*length == 0) break;
        }
    }
}

bool portableAnymapNumbersFit(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P') return false;
    const bool bitmap = bytes[1] == '1' || bytes[1] == '4';
    const bool floats = bytes[1] == 'F' || bytes[1] == 'f';
    const int numbers = bitmap || floats ? 2 : 3;  // a float map's scale is read as a float, not an int
    std::size_t i = 2;
    for (int n = 0; n < numbers; ++n) {
        // Blanks and comments (from '#' to the end of the line) come before each number.
        while (i < bytes.size() && (std::isspace(bytes[i]) || bytes[i] == '#')) {
            if (bytes[i] == '#') {
                while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') ++i;
            } else {
                ++i;
            }
        }
        std::size_t digits = 0;
        while (i < bytes.size() && std::isdigit(bytes[i])) {
            ++i;
            if (++digits > 9) return false;
        }
        if (digits == 0) return true;  // not a number: the decoder fails on it by itself
    }
    return true;
}

}  // namespace orvanth

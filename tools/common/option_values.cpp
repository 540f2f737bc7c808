#include "tools/common/option_values.h"

#include <charconv>
#include <cmath>

namespace orvanth::tools {

std::optional<double> parseReal(std::string_view text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A decimal too small for a double's range reads as zero, as the nearest double it is; one too large is out
    // of every range.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
        const auto e = text.find_first_of("eE");
        if (e != std::string_view::npos && text.substr(e + 1).starts_with('-')) return text.starts_with('-') ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || end != text.data() + text.size() || std::isnan(value)) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    const auto value = parseReal(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string rangeText(WholeRange range) { return std::to_string(range.low) + " to " + std::to_string(range.high); }

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// "1280x720" splits at index 4 into 1280 and 720; "12x3x4" fails because "3x4" is not a whole
// number.
std::optional<PictureSize> parseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parseWhole(text.substr(0, x));
    const auto height = parseWhole(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return PictureSize{*width, *height};
}

std::string shortestDecimal(double value) {
    char text[64];
    // to_chars writes no terminating zero, so the string is built from the end pointer.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace orvanth::tools

#pragma once
// Values of command-line options and of the tools' own files, read strictly: the whole text must be the value; and
// the limits the tools share (picture sides, the script's end) as named ranges that checks and messages both read.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace orvanth::tools {

// The whole numbers from `low` to `high`, both included, that an option may take. The checks and the messages
// (and the usage texts) read the same bounds, so a limit is changed in one place.
struct WholeRange {
    long long low;
    long long high;
    constexpr bool holds(long long value) const { return value >= low && value <= high; }
};

// "LOW to HIGH", as messages and usage texts state a range.
std::string rangeText(WholeRange range);

// What the tools' time and size options share: the script's last key, the default picture and the sides allowed.
inline constexpr double kScriptEnd = 290.0;
inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 720;
inline constexpr WholeRange kSides{16, 8192};

// A number as every tool reads one: a decimal number, plain or with an exponent ("9.3", "1e2", "1e-320"), or an
// infinity ("inf", "-infinity"); nullopt for anything else, NaN and trailing text included. What a tool accepts is
// this and its range.
std::optional<double> parseReal(std::string_view text);

// A finite one of those.
std::optional<double> parseNumber(std::string_view text);

// A whole number that fits a `Whole` (an int unless asked for another); nullopt for anything else, trailing text
// included.
template <typename Whole = int>
std::optional<Whole> parseWhole(std::string_view text) {
    Whole value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct PictureSize {
    int width = 0;
    int height = 0;
};

// WIDTHxHEIGHT, such as "1280x720"; the range is the caller's to check.
std::optional<PictureSize> parseSize(std::string_view text);

// "WIDTHxHEIGHT", as the usage texts show a default size.
std::string sizeText(int width, int height);

// A number as the shortest decimal that reads back as the same double ("9.3", "290").
std::string shortestDecimal(double value);

// The text between single quotes, as error lines show what was given.
std::string quoted(std::string_view text);

}  // namespace orvanth::tools

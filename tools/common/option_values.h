#pragma once
// Values of command-line options, read strictly: the whole text must be the value. Shared by the tools.
#include <optional>
#include <string>
#include <string_view>

namespace orvanth::tools {

// A finite decimal number ("9.3", "1e2"); nullopt for anything else, trailing text included.
std::optional<double> parseNumber(std::string_view text);

// A whole number that fits an int.
std::optional<int> parseWhole(std::string_view text);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// WIDTHxHEIGHT, such as "1280x720"; the range is the caller's to check.
std::optional<PictureSize> parseSize(std::string_view text);

// The text between single quotes, as error lines show what was given.
std::string quoted(std::string_view text);

}  // namespace orvanth::tools

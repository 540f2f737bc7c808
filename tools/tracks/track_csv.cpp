#include "tools/tracks/track_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "animation/parameter_tracks.h"
#include "tools/common/option_values.h"

namespace orvanth::tools {

namespace {

void appendNumber(std::string& line, float value) {
    char text[32];
    // Nine significant digits identify any float: 0.1f prints as 0.100000001. The longest results,
    // such as -1.17549435e-38, fit the buffer easily.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    line += text;
}

}  // namespace

std::string csvHeader(const TrackTable& tracks) {
    static constexpr const char* kComponentNames[] = {"x", "y", "z", "w"};
    std::string line = "t";
    for (const ParameterTrack& track : tracks) {
        for (int k = 0; k < track.componentCount; ++k) {
            line += ',';
            line += track.name;
            line += '.';
            line += kComponentNames[k];
        }
    }
    return line;
}

std::string csvRow(float t, const TrackTable& tracks) {
    std::string line;
    appendNumber(line, t);
    for (const ParameterTrack& track : tracks) {
        const TrackValue value = EvaluateTrack(track, t);
        for (int k = 0; k < track.componentCount; ++k) {
            line += ',';
            appendNumber(line, value.values[k]);
        }
    }
    return line;
}

std::optional<float> parseTime(std::string_view text) {
    const auto value = parseReal(text);
    if (!value) return std::nullopt;
    // Beyond a float's largest value only the infinities themselves are times.
    if (std::isfinite(*value) && std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace orvanth::tools

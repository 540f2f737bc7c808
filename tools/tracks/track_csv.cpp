#include "tools/tracks/track_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "animation/parameter_tracks.h"

namespace orvanth::tools {

namespace {

void appendNumber(std::string& line, float value) {
    char text[32];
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
    float t = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, t);
    if (error != std::errc() || stop != end || std::isnan(t)) return std::nullopt;
    return t;
}

}  // namespace orvanth::tools

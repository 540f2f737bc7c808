#pragma once
// The tracks as CSV: a header naming every component of every track in table order, then one row per time.
// Every number is printed with %.9g, enough for a single-precision value to read back unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "animation/parameter_tracks.h"

namespace orvanth::tools {

// "t,ro.x,ro.y,ro.z,ta.x,...", no line end
std::string csvHeader(const TrackTable& tracks = kParameterTracks);
// The time, then every track evaluated at t, no line end.
std::string csvRow(float t, const TrackTable& tracks = kParameterTracks);

// A time in seconds as written on the command line, in the tools' one number grammar (parseReal), within a
// float's range or an infinity, as the nearest float. Nothing for anything else, NaN included.
std::optional<float> parseTime(std::string_view text);

}  // namespace orvanth::tools

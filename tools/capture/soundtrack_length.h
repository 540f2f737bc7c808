#pragma once
// The soundtrack as the capture tool uses it: how long it lasts (the demo ends when its last sample has played).
#include <optional>
#include <string>

namespace orvanth::capture {

// The length in seconds of a soundtrack the demo would play, or nothing when it would refuse it.
std::optional<double> soundtrackSeconds(const std::string& file);

}  // namespace orvanth::capture

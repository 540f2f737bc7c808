#pragma once
// How long a soundtrack lasts: the demo ends when its last sample has played.
#include <optional>
#include <string>

namespace orvanth::capture {

// The length in seconds of a WAV file, or nothing when it cannot be read as one.
std::optional<double> soundtrackSeconds(const std::string& file);

}  // namespace orvanth::capture

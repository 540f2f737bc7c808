#pragma once
// The track table: the 21 keyframed shader parameters, their evaluation at a demo time and their upload.
#include <array>

#include "animation/uniform_locations.h"

namespace orvanth {

inline constexpr int kTrackCount = 21;

// Key table layout: keyCount rows of (time, value 1 .. value N), single precision, row after row.
struct ParameterTrack {
    const char* name;    // the uniform the track drives
    int componentCount;  // N, 1 to 4
    int keyCount;        // K, at least 1
    const float* keys;   // K * (N + 1) floats
};

// Track i uploads into slot kFirstParameterSlot + i.
extern const std::array<ParameterTrack, kTrackCount> kParameterTracks;

struct TrackValue {
    std::array<float, 4> values;  // the first componentCount entries are meaningful
};

TrackValue EvaluateTrack(const ParameterTrack& track, float t);

// Evaluates all 21 tracks at t and uploads each into the program in use, in track order.
void UploadParameters(const UniformLocations& locations, float t);

}  // namespace orvanth

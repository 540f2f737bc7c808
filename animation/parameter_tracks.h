#pragma once
// The track table: the 21 keyframed shader parameters, their evaluation at a demo time and their upload.
#include <array>

#include "animation/track_shapes.h"
#include "animation/uniform_locations.h"

namespace orvanth {

// Key table layout: keyCount rows of (time, value 1 .. value N), single precision, row after row.
struct ParameterTrack {
    const char* name;    // the uniform the track drives
    int componentCount;  // N, 1 to 4
    int keyCount;        // K, at least 1
    const float* keys;   // K * (N + 1) floats
};

// Track i uploads into slot kFirstParameterSlot + i.
using TrackTable = std::array<ParameterTrack, kTrackCount>;

// The script built in: made by the build from animation/script.keys. Constant data, complete before any code runs.
extern const TrackTable kParameterTracks;

struct TrackValue {
    std::array<float, 4> values;  // the first componentCount entries are meaningful
};

// The track's values at demo time t, in single precision: row 0 at or before the first key time (and for a NaN t),
// the last row at or after the last key time, otherwise (b - a) * f + a between the first row a whose successor b
// lies after t, with f = (t - time of a) / (time of b - time of a). Keeps no state between calls.
TrackValue EvaluateTrack(const ParameterTrack& track, float t);

// Evaluates all 21 tracks of `tracks` at t and uploads each into the program in use, in track order.
void UploadParameters(const UniformLocations& locations, float t, const TrackTable& tracks = kParameterTracks);

}  // namespace orvanth

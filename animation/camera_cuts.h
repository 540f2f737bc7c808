#pragma once
// Where the script's camera cuts: read from the track table, for the viewer's cut jumps and lines and for tests.
#include <array>
#include <vector>

#include "animation/parameter_tracks.h"

namespace orvanth {

// The times at which the camera cuts, in increasing order: the first key of each new shot of the camera tracks
// (position `ro` and look-at point `ta`), found in the track table as a key less than a millisecond after the one
// before it with different values. Evaluated at such a time, the track already gives the new shot.
std::vector<double> cameraCutTimes(const std::array<ParameterTrack, kTrackCount>& tracks = kParameterTracks);

// For each cut, the first millisecond tick at which the demo shows the new shot, in seconds.
std::vector<double> cutLandingTimes(const std::vector<double>& cuts);

}  // namespace orvanth

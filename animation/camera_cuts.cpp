#include "animation/camera_cuts.h"

#include <algorithm>
#include <cstring>

#include "animation/demo_tick.h"
#include "animation/key_times.h"

namespace orvanth {

std::vector<double> cameraCutTimes(const std::array<ParameterTrack, kTrackCount>& tracks) {
    std::vector<double> cuts;
    for (const ParameterTrack& track : tracks) {
        if (std::strcmp(track.name, "ro") != 0 && std::strcmp(track.name, "ta") != 0) continue;
        const int row = track.componentCount + 1;
        for (int k = 1; k < track.keyCount; ++k) {
            const float* before = track.keys + (k - 1) * row;
            const float* key = track.keys + k * row;
            if (key[0] - before[0] >= keytime::kJumpWidth) continue;
            if (std::equal(key + 1, key + row, before + 1)) continue;  // a held value, not a jump
            cuts.push_back(key[0]);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

std::vector<double> cutLandingTimes(const std::vector<double>& cuts) {
    std::vector<double> landings;
    for (const double cut : cuts) landings.push_back(firstTickShowing(static_cast<float>(cut)) / 1000.0);
    return landings;
}

}  // namespace orvanth

#include "animation/script_tracks.h"

namespace orvanth {

static_assert(script::kScriptTrackCount == kTrackCount, "the script keys one track per parameter slot");

std::unique_ptr<const ScriptTable> scriptTable(const script::Tracks& tracks) {
    auto table = std::make_unique<ScriptTable>();
    for (int i = 0; i < kTrackCount; ++i) {
        const int components = kTrackShapes[i].componentCount;
        std::vector<float>& rows = table->rows[i];
        for (const script::Key& key : tracks[i].keys) {
            rows.push_back(key.time);
            rows.insert(rows.end(), key.values.begin(), key.values.begin() + components);
        }
        table->tracks[i] = ParameterTrack{kTrackShapes[i].name, components, static_cast<int>(tracks[i].keys.size()),
                                          rows.data()};
    }
    return table;
}

script::Tracks tracksOf(const TrackTable& table) {
    script::Tracks tracks;
    for (int i = 0; i < kTrackCount; ++i) {
        const ParameterTrack& track = table[i];
        for (int row = 0; row < track.keyCount; ++row) {
            const float* keys = track.keys + row * (track.componentCount + 1);
            script::Key key;
            key.time = keys[0];
            for (int k = 0; k < track.componentCount; ++k) key.values[k] = keys[1 + k];
            tracks[i].keys.push_back(key);
        }
    }
    return tracks;
}

}  // namespace orvanth

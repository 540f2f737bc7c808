#pragma once
// The 21 parameters the script keys, in uniform-slot order: each one's uniform name and component count. The
// script's reader checks a script against these; the track table built from the script carries them on.
#include <array>
#include <string_view>

namespace orvanth {

struct TrackShape {
    const char* name;    // the uniform the track drives
    int componentCount;  // 1 to 4
};

inline constexpr std::array<TrackShape, 21> kTrackShapes{{
    {"ro", 3},
    {"ta", 4},
    {"orvanth_pos_scale", 4},
    {"orvanth_rot_all", 2},
    {"orvanth_rot_1_2", 4},
    {"orvanth_size_1_2_3", 3},
    {"orvanth_tongue", 2},
    {"orvanth_reps_1_2", 2},
    {"orvanth_rgb", 3},
    {"prim_2_pos_scale", 4},
    {"prim_2_rot", 4},
    {"prim_2_mix", 4},
    {"prim_2_rgb", 3},
    {"bloom_amnt", 1},
    {"fuzz_tolerance", 1},
    {"glitch_amount", 1},
    {"intro_shoutOut", 2},
    {"fade_color", 1},
    {"orvanth_transform", 1},
    {"orvanth_mod_1", 1},
    {"shoutOut_fade", 1},
}};

// The track's index in kTrackShapes, or -1 for a name that is none of them.
constexpr int trackIndexOf(std::string_view name) {
    for (std::size_t i = 0; i < kTrackShapes.size(); ++i) {
        if (name == kTrackShapes[i].name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace orvanth

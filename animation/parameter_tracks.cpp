// The track table: the 21 parameters in uniform-slot order, each tied to its key table. Everything here is
// constant data, complete before any code runs.
#include "animation/parameter_tracks.h"

#include <cstddef>

#include "animation/camera_keys.h"
#include "animation/faceted_pair_keys.h"
#include "animation/look_keys.h"
#include "animation/sculpture_keys.h"

namespace orvanth {

namespace {

template <int N, std::size_t Size>
constexpr ParameterTrack TrackOver(const char* name, const float* keys) {
    static_assert(N >= 1 && N <= 4, "a track has 1 to 4 components");
    static_assert(Size % (N + 1) == 0 && Size > 0, "a key table holds whole rows of a time and N values");
    return ParameterTrack{name, N, static_cast<int>(Size / (N + 1)), keys};
}

template <int N, std::size_t Size>
constexpr ParameterTrack Track(const char* name, const float (&keys)[Size]) {
    return TrackOver<N, Size>(name, keys);
}

// A key table finished at compile time from one as keyed.
template <int N, std::size_t Size>
constexpr ParameterTrack Track(const char* name, const std::array<float, Size>& keys) {
    return TrackOver<N, Size>(name, keys.data());
}

}  // namespace

constinit const std::array<ParameterTrack, kTrackCount> kParameterTracks = {
    Track<3>("ro", keys::kRo),
    Track<4>("ta", keys::kTa),
    Track<4>("orvanth_pos_scale", keys::kOrvanthPosScale),
    Track<2>("orvanth_rot_all", keys::kOrvanthRotAll),
    Track<4>("orvanth_rot_1_2", keys::kOrvanthRot12),
    Track<3>("orvanth_size_1_2_3", keys::kOrvanthSize123),
    Track<2>("orvanth_tongue", keys::kOrvanthTongue),
    Track<2>("orvanth_reps_1_2", keys::kOrvanthReps12),
    Track<3>("orvanth_rgb", keys::kOrvanthRgb),
    Track<4>("prim_2_pos_scale", keys::kPrim2PosScale),
    Track<4>("prim_2_rot", keys::kPrim2Rot),
    Track<4>("prim_2_mix", keys::kPrim2Mix),
    Track<3>("prim_2_rgb", keys::kPrim2Rgb),
    Track<1>("bloom_amnt", keys::kBloomAmnt),
    Track<1>("fuzz_tolerance", keys::kFuzzTolerance),
    Track<1>("glitch_amount", keys::kGlitchAmount),
    Track<2>("intro_shoutOut", keys::kIntroShoutOut),
    Track<1>("fade_color", keys::kFadeColor),
    Track<1>("orvanth_transform", keys::kOrvanthTransform),
    Track<1>("orvanth_mod_1", keys::kOrvanthMod1),
    Track<1>("shoutOut_fade", keys::kShoutOutFade),
};

}  // namespace orvanth

// The track table: the 21 parameters in uniform-slot order, each tied to its key table. Everything here is
// constant data, complete before any code runs.
#include "animation/parameter_tracks.h"

#include <cstddef>

#include "animation/camera_keys.h"
#include "animation/faceted_pair_keys.h"
#include "animation/fade_and_greeting_keys.h"
#include "animation/sculpture_keys.h"

namespace orvanth {

namespace {

template <int N, std::size_t Size>
constexpr ParameterTrack keyedTrackOver(const char* name, const float* keys) {
    static_assert(N >= 1 && N <= 4, "a track has 1 to 4 components");
    static_assert(Size % (N + 1) == 0 && Size > 0, "a key table holds whole rows of a time and N values");
    return ParameterTrack{name, N, static_cast<int>(Size / (N + 1)), keys};
}

template <int N, std::size_t Size>
constexpr ParameterTrack keyedTrack(const char* name, const float (&keys)[Size]) {
    return keyedTrackOver<N, Size>(name, keys);
}

// A key table finished at compile time from one as keyed.
template <int N, std::size_t Size>
constexpr ParameterTrack keyedTrack(const char* name, const std::array<float, Size>& keys) {
    return keyedTrackOver<N, Size>(name, keys.data());
}

// The table is written out here and counted: an entry more or fewer than kTrackCount does not compile.
constexpr auto kTrackList = std::to_array<ParameterTrack>({
    keyedTrack<3>("ro", keys::kRo),
    keyedTrack<4>("ta", keys::kTa),
    keyedTrack<4>("orvanth_pos_scale", keys::kOrvanthPosScale),
    keyedTrack<2>("orvanth_rot_all", keys::kOrvanthRotAll),
    keyedTrack<4>("orvanth_rot_1_2", keys::kOrvanthRot12),
    keyedTrack<3>("orvanth_size_1_2_3", keys::kOrvanthSize123),
    keyedTrack<2>("orvanth_tongue", keys::kOrvanthTongue),
    keyedTrack<2>("orvanth_reps_1_2", keys::kOrvanthReps12),
    keyedTrack<3>("orvanth_rgb", keys::kOrvanthRgb),
    keyedTrack<4>("prim_2_pos_scale", keys::kPrim2PosScale),
    keyedTrack<4>("prim_2_rot", keys::kPrim2Rot),
    keyedTrack<4>("prim_2_mix", keys::kPrim2Mix),
    keyedTrack<3>("prim_2_rgb", keys::kPrim2Rgb),
    keyedTrack<1>("bloom_amnt", keys::kBloomAmnt),
    keyedTrack<1>("fuzz_tolerance", keys::kFuzzTolerance),
    keyedTrack<1>("glitch_amount", keys::kGlitchAmount),
    keyedTrack<2>("intro_shoutOut", keys::kIntroShoutOut),
    keyedTrack<1>("fade_color", keys::kFadeColor),
    keyedTrack<1>("orvanth_transform", keys::kOrvanthTransform),
    keyedTrack<1>("orvanth_mod_1", keys::kOrvanthMod1),
    keyedTrack<1>("shoutOut_fade", keys::kShoutOutFade),
});
static_assert(kTrackList.size() == kTrackCount, "the track table holds one entry per parameter slot");

}  // namespace

constinit const std::array<ParameterTrack, kTrackCount> kParameterTracks = kTrackList;

}  // namespace orvanth

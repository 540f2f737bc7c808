#pragma once
// The key tables as the demo was keyed before its script became a text: the headers beside this file, frozen. The
// build makes the demo's tables from animation/script.keys; the tests hold them to these, float for float.
#include <array>
#include <span>

#include "tests/support/frozen_script/camera_keys.h"
#include "tests/support/frozen_script/faceted_pair_keys.h"
#include "tests/support/frozen_script/fade_and_greeting_keys.h"
#include "tests/support/frozen_script/sculpture_keys.h"

namespace orvanth::frozen {

// The 21 tables in track-table order.
inline std::array<std::span<const float>, 21> tables() {
    using namespace keys;
    return {{kRo, kTa, kOrvanthPosScale, kOrvanthRotAll, kOrvanthRot12, kOrvanthSize123, kOrvanthTongue,
             kOrvanthReps12, kOrvanthRgb, kPrim2PosScale, kPrim2Rot, kPrim2Mix, kPrim2Rgb, kBloomAmnt, kFuzzTolerance,
             kGlitchAmount, kIntroShoutOut, kFadeColor, kOrvanthTransform, kOrvanthMod1, kShoutOutFade}};
}

}  // namespace orvanth::frozen

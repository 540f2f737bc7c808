#pragma once
#include <array>

#include <epoxy/gl.h>

namespace orvanth {

// One table per render pass: slot 0 timerCHOP, 1 uTDOutputInfo, 2 sTD2DInputs, 3 + i the parameter of track i.
// -1 where the program has no active uniform of that name.
inline constexpr int kTimerSlot = 0;
inline constexpr int kOutputInfoSlot = 1;
inline constexpr int kInputsSlot = 2;
inline constexpr int kFirstParameterSlot = 3;
// The keyframed parameters (the track table holds exactly this many, which its definition checks), one slot each
// after the standard uniforms.
inline constexpr int kTrackCount = 21;
inline constexpr int kUniformSlotCount = kFirstParameterSlot + kTrackCount;

using UniformLocations = std::array<GLint, kUniformSlotCount>;

}  // namespace orvanth

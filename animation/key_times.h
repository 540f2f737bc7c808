#pragma once
// Key times of the script that are not whole multiples of a quarter second, each as one single-precision value.
// A frame is 1/60 s; a step is 2^-16 s, the width of the step pairs that write a jump (a key holding the old
// value, then one step later a key holding the new one). The arithmetic runs in double precision and rounds once,
// so each time is the float nearest to the exact sum.

namespace orvanth::keytime {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr double kStep = 0x1p-16;
// Keys closer than this are a jump's two rows (a step or two apart); a frame is far wider.
inline constexpr float kJumpWidth = 0.001f;

constexpr float plusFrame(double t) { return static_cast<float>(t + kFrame); }
constexpr float minusFrame(double t) { return static_cast<float>(t - kFrame); }
// Exact for every t below 256 s, where floats are spaced 2^-16 s or closer.
constexpr float plusStep(double t) { return static_cast<float>(t + kStep); }
constexpr float plusFrameStep(double t) { return static_cast<float>(t + kFrame + kStep); }

}  // namespace orvanth::keytime

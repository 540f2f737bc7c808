#pragma once
// The faceted pair's script: its position, its rotations, and two tracks no program reads.
#include "animation/key_times.h"

namespace orvanth::keys {

using namespace keytime;

// Position (x, y, z); w is not read. It hangs high, sinks towards the origin, wanders about the sculpture and at
// 192 s jumps to y = 60, beyond the march's reach.
inline constexpr float kPrim2PosScale[] = {
    0.0f, -9.26f, 11.0f, 29.93f, 0.0f,
    8.0f, -9.26f, 11.0f, 29.93f, 0.0f,
    16.0f, -9.26f, 8.4f, 29.93f, 0.0f,
    24.0f, -9.26f, 4.6f, 29.93f, 0.0f,
    32.0f, -9.26f, 0.55f, 28.6f, 0.0f,
    40.0f, -9.26f, -3.5f, 24.05f, 0.0f,
    44.0f, -9.26f, -3.6f, 21.775f, 0.0f,
    48.0f, -9.26f, -3.9f, 19.5f, 0.0f,
    56.0f, -12.9f, -3.4f, 15.0f, 0.0f,
    61.0f, -12.9f, -3.71f, 15.0f, 0.0f,
    minusFrame(64), -12.5f, -3.9f, 15.0f, 0.0f,
    minusFrame(72), -12.5f, -4.3f, 15.0f, 0.0f,
    80.0f, -12.5f, -3.2f, 15.0f, 0.0f,
    // In to the sculpture.
    84.0f, -6.0f, -1.65f, 11.38f, 0.0f,
    88.0f, -4.05f, -0.1f, 7.77f, 0.0f,
    92.0f, -2.1f, -0.08f, 4.15f, 0.0f,
    96.0f, 0.0f, -0.05f, 2.1f, 0.0f,
    // Wandering close to the sculpture.
    99.0f, -0.96f, -0.47f, 6.0f, 0.0f,
    104.0f, 2.0f, -2.02f, 5.75f, 0.0f,
    111.75f, 2.0f, -2.5f, 3.21f, 0.0f,
    120.0f, 2.48f, 1.5f, 3.5f, 0.0f,
    128.0f, 2.99f, -1.0f, 4.0f, 0.0f,
    136.0f, 3.5f, -0.49f, 3.49f, 0.0f,
    144.5f, 2.0f, 0.0f, 3.1f, 0.0f,
    152.0f, 2.0f, 0.0f, 5.48f, 0.0f,
    160.0f, -3.3f, 0.0f, 8.6f, 0.0f,
    // Sliding along z, then out of the scene.
    plusStep(160), 0.0f, 0.0f, 8.6f, 0.0f,
    168.0f, 0.0f, 0.0f, 6.25f, 0.0f,
    176.0f, 0.0f, 0.0f, 3.9f, 0.0f,
    184.0f, 0.0f, 0.0f, 3.6f, 0.0f,
    192.0f, 0.0f, 0.0f, 1.15f, 0.0f,
    plusStep(192), 0.0f, 60.0f, 1.15f, 0.0f,
    200.0f, 0.0f, 60.0f, 0.0f, 0.0f,
    236.0f, 0.0f, 59.67f, 0.0f, 0.0f,
    284.0f, 0.0f, 59.1f, 0.0f, 0.0f,
};

// Rotations x and y in units of pi; z and w are not read.
inline constexpr float kPrim2Rot[] = {
    plusFrame(0), 0.0f, 0.0f, 0.0f, 0.0f,
    plusFrame(8), 0.0f, 0.0f, 0.0f, 0.0f,
    plusFrame(16), 0.6435568f, 0.8829599f, 0.0f, 0.0f,
    plusFrame(24), 1.2871135f, 1.7659198f, 0.0f, 0.0f,
    plusFrame(32), 1.9306704f, 2.6488795f, 0.0f, 0.0f,
    40.0f, 2.5728865f, 3.53f, 0.0f, 0.0f,
    plusFrame(40), 2.574227f, 3.5287743f, 0.0f, 0.0f,
    plusFrame(48), 3.217784f, 2.940441f, 0.0f, 0.0f,
    56.0f, 3.86f, 2.3533332f, 0.0f, 0.0f,
    plusFrame(56), 3.8581786f, 2.3521075f, 0.0f, 0.0f,
    plusFrameStep(56), 3.8581767f, 2.3521063f, 0.0f, 0.0f,
    64.0f, 2.9857142f, 1.765f, 0.0f, 0.0f,
    72.0f, 2.1114285f, 1.1766666f, 0.0f, 0.0f,
    80.0f, 1.2371428f, 0.5883333f, 0.0f, 0.0f,
    84.0f, 0.8f, 0.29416665f, 0.0f, 0.0f,
    88.0f, 0.575f, 0.0f, 0.0f, 0.0f,
    92.0f, 0.35f, 0.0f, 0.0f, 0.0f,
    96.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    plusStep(96), 1.0f, 4.9f, 0.0f, 0.0f,
    104.0f, 1.0f, 0.0f, 0.0f, 0.0f,
    plusFrame(112), 0.66620404f, 1.2025f, 0.0f, 0.0f,
    plusFrame(120), 0.33310202f, 2.4025f, 0.0f, 0.0f,
    124.0f, 0.16724497f, 3.0f, 0.0f, 0.0f,
    plusFrame(128), 0.0f, 2.6652777f, 0.0f, 0.0f,
    136.0f, 0.24960917f, 2.0f, 0.0f, 0.0f,
    144.0f, 0.49973944f, 1.3333334f, 0.0f, 0.0f,
    152.0f, 0.7498697f, 0.6666667f, 0.0f, 0.0f,
    160.0f, 1.0f, 0.0f, 0.0f, 0.0f,
    164.0f, 0.875f, 1.0f, 0.0f, 0.0f,
    168.0f, 0.75f, 0.6666667f, 0.0f, 0.0f,
    176.0f, 0.5f, 0.0f, 0.0f, 0.0f,
    184.0f, 0.25f, 0.5714286f, 0.0f, 0.0f,
    190.0f, 0.0625f, 1.0f, 0.0f, 0.0f,
    192.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    200.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    236.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

// Not read by any program.
inline constexpr float kPrim2Mix[] = {
    plusFrame(0), 0.0f, 0.0f, 0.0f, 0.0f,
    236.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

// Not declared by any program.
inline constexpr float kPrim2Rgb[] = {
    plusFrame(0), 0.0f, 0.0f, 0.0f,
    236.0f, 0.0f, 0.0f, 0.0f,
};

}  // namespace orvanth::keys

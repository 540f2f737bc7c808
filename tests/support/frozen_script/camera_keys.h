#pragma once
// The camera's script: its position `ro` and its look-at point `ta`. Rows are (time, x, y, z[, w]).
#include "animation/key_times.h"

namespace orvanth::keys {

using namespace keytime;

// Camera position. A sequence of shots: each ends at a step pair (a cut); within a shot the camera moves in
// straight lines between the points below.
inline constexpr float kRo[] = {
    // Fly-in along z, then a swing out to the left.
    0.0f, 0.0f, -1.35f, 54.5f,
    minusFrame(8), 0.0f, -1.35f, 49.011458f,
    8.0f, 0.0f, -1.35f, 49.0f,
    16.0f, 0.0f, -1.35f, 38.0f,
    24.0f, -0.9f, -0.15f, 34.02f,
    32.0f, -10.73f, 1.05f, 29.76f,
    41.0f, -10.73f, -3.28f, 29.55f,
    46.0f, -10.73f, -3.28f, 29.44f,
    plusStep(46), -10.73f, -3.28f, 22.6f,
    48.0f, -11.92f, -3.28f, 20.85f,
    49.0f, -11.92f, -3.28f, 20.54f,
    56.0f, -11.95f, -3.5f, 18.4f,
    64.0f, -11.67f, -3.5f, 17.89f,
    plusStep(64), -11.67f, -3.5f, 17.89f,
    84.0f, -15.05f, -2.5f, 16.6f,
    plusStep(84), 2.7f, -4.0f, 15.2f,
    88.0f, 1.7f, -4.0f, 15.0f,
    95.75f, 0.05f, -3.42f, 12.3f,
    96.0f, 0.0f, -3.4f, 4.8f,
    // First beat phase: short shots.
    plusStep(96), 0.0f, -4.7f, 4.8f,
    99.0f, 0.0f, -4.0f, 6.4f,
    plusStep(99), 0.0f, 0.0f, 7.3f,
    100.0f, 0.0f, -0.48f, 8.73f,
    plusStep(100), -10.0f, -0.48f, 8.73f,
    102.0f, -3.27f, -1.44f, 11.6f,
    103.0f, 0.1f, -1.92f, 11.4f,
    plusStep(103), 0.1f, -1.92f, 8.2f,
    103.25f, 0.08f, -2.04f, 11.3f,
    103.75f, 0.03f, -2.28f, 11.1f,
    plusStep(103.75), 0.02f, -2.28f, 7.7f,
    104.0f, 0.0f, -2.4f, 11.0f,
    plusStep(104), -10.1f, -3.9f, 0.2f,
    106.0f, -10.03f, -3.9f, 6.93f,
    107.0f, -10.0f, 5.4f, 10.3f,
    plusStep(107), 10.7f, 5.4f, 0.0f,
    109.25f, 10.7f, 5.4f, 7.0f,
    111.5f, 10.7f, 5.4f, 9.45f,
    112.0f, 10.7f, 10.0f, 10.0f,
    plusStep(112), 0.0f, 10.0f, 0.0f,
    120.0f, 0.0f, 8.4f, 10.0f,
    plusStep(120), 0.0f, -4.7f, 1.8f,
    128.0f, 0.0f, -3.8f, 6.3f,
    // Second beat phase.
    plusStep(128), 0.0f, 5.5f, 4.0f,
    136.0f, 0.0f, -2.0f, 4.0f,
    plusStep(136), 3.0f, -2.0f, 7.0f,
    140.0f, 1.5f, -0.5f, 4.0f,
    144.0f, 0.0f, 1.0f, 4.0f,
    plusStep(144), -3.0f, 1.0f, 4.0f,
    148.0f, 0.0f, 0.1f, 5.5f,
    152.0f, 0.0f, -0.8f, 3.3f,
    160.0f, 0.9f, 1.2f, 5.1f,
    // Calm phase and fade-out.
    plusStep(160), 0.0f, 14.2f, 8.8f,
    168.0f, 0.0f, 4.5f, 8.8f,
    plusStep(168), 0.0f, -5.0f, 8.8f,
    176.0f, 0.0f, -3.9f, 7.75f,
    plusStep(176), 0.0f, 3.5f, 7.75f,
    184.0f, 0.0f, -1.2f, 6.7f,
    192.0f, 0.0f, 0.5f, 5.65f,
    198.0f, 0.0f, 0.0f, 4.86f,
    216.0f, 0.0f, 0.0f, 2.5f,
    // Greetings, then unseen drift after the picture has gone black.
    plusStep(216), -2.8f, -4.4f, 9.1f,
    280.0f, -0.38f, -2.5f, 2.5f,
    284.0f, -0.23f, -2.1f, 4.15f,
    288.0f, -0.08f, -2.1f, 5.8f,
    290.0f, 0.0f, -2.1f, 5.8f,
};

// Look-at point (x, y, z) and w, the blend of the look-at point towards the faceted pair's position.
inline constexpr float kTa[] = {
    // The point waits at the far left while w hands most of the view to the faceted pair.
    0.0f, -26.3f, -10.3f, 0.0f, 0.8f,
    8.0f, -26.3f, -10.3f, 0.0f, 0.8f,
    16.0f, -26.3f, -10.3f, 0.0f, 0.9f,
    24.0f, -26.3f, -10.3f, 0.0f, 0.97f,
    32.0f, -18.1f, -10.3f, 0.0f, 0.98f,
    40.0f, -10.3f, -8.5f, 0.0f, 0.96f,
    48.0f, -0.7f, -0.02f, 0.0f, 0.94f,
    plusFrame(56), 0.0f, 0.0f, 0.0f, 0.94f,
    64.5f, 0.0f, 0.0f, 0.0f, 0.94f,
    // The view passes from the faceted pair to the growing sculpture at the origin.
    72.0f, 0.0f, 0.0f, 0.0f, 0.85f,
    80.0f, 0.0f, 0.0f, 0.0f, 0.75f,
    84.0f, 0.0f, 0.0f, 0.0f, 0.7f,
    88.0f, 0.0f, 0.0f, 0.0f, 0.47f,
    96.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    // Beat phases: small glances up and to the sides.
    98.0f, 0.0f, 1.2f, 0.0f, 0.0f,
    99.0f, 0.0f, 1.2f, 0.0f, 0.0f,
    plusStep(99), 0.0f, 0.0f, 0.0f, 0.0f,
    120.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    123.0f, 0.0f, 2.1f, 0.0f, 0.0f,
    126.0f, 0.0f, 1.7f, 0.0f, 0.0f,
    128.0f, 0.0f, 0.01f, 0.0f, 0.0f,
    plusFrame(128), 0.0f, 0.0f, 0.0f, 0.0f,
    136.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    144.0f, 1.0f, 0.0f, 0.0f, 0.0f,
    146.0f, 1.7f, 0.0f, 0.0f, 0.0f,
    148.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    152.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    154.0f, -1.3f, 0.0f, 0.0f, 0.0f,
    156.0f, -1.3f, 0.0f, 0.0f, 0.1f,
    160.0f, -0.7f, 0.0f, 0.0f, 0.0f,
    // Calm phase: part of the view on the faceted pair again until it leaves at 192 s.
    plusStep(160), 0.0f, 0.0f, 2.2f, 0.6f,
    168.0f, 0.0f, 0.0f, 2.2f, 0.57f,
    176.0f, 0.0f, 0.0f, 0.73f, 0.55f,
    180.0f, 0.0f, 0.0f, 0.0f, 0.54f,
    184.0f, 0.0f, 0.0f, 0.0f, 0.52f,
    191.0f, 0.0f, 0.0f, 0.0f, 0.5f,
    192.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    216.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    // Greetings.
    plusStep(216), 59.2f, 0.0f, 7.4f, 0.0f,
    220.0f, 55.5f, -4.4f, 8.47f, 0.0f,
    280.0f, 0.0f, -2.6f, 24.5f, 0.0f,
    280.0f + 0x1p-15f, 0.0f, 0.0f, 24.5f, 0.0f,  // a step pair: floats near 280 are 2^-15 apart
    284.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    288.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

}  // namespace orvanth::keys

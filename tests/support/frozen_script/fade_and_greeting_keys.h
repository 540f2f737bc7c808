#pragma once
// The script of the picture's look: the scene's fade, the greeting overlay (which strip cell, and the alpha
// threshold that dissolves it), and three post-processing tracks that no program declares.
#include "animation/key_times.h"

namespace orvanth::keys {

using namespace keytime;

// Not declared by any program.
inline constexpr float kBloomAmnt[] = {
    0.0f, 1.0f,
    minusFrame(200), 1.0f,
    236.0f, 0.0f,
};

// Not declared by any program.
inline constexpr float kFuzzTolerance[] = {
    plusFrame(0), 0.0f,
    236.0f, 0.0f,
};

// Not declared by any program.
inline constexpr float kGlitchAmount[] = {
    0.0f, 0.0f,
    236.0f, 0.0f,
};

// x: the strip cell shown, stepping through cells 1 to 5 during the greetings; y is not read.
inline constexpr float kIntroShoutOut[] = {
    0.0f, 0.0f, 0.0f,
    0.000016666667f, 0.0f, 1.0f,  // the float nearest 1/60000 s
    plusFrame(0), 0.0f, 1.0f,
    6.0f, 0.0f, 1.0f,
    14.0f, 0.0f, 1.0f,
    24.0f, 0.0f, 1.0f,
    32.0f, 0.0f, 0.0f,
    40.0f, 0.0f, 0.0f,
    48.0f, 0.0f, 0.0f,
    56.0f, 0.0f, 0.0f,
    plusFrame(112), 0.0f, 0.0f,
    plusFrame(120), 0.0f, 0.0f,
    plusFrame(128), 0.0f, 0.0f,
    180.0f, 0.0f, 0.0f,
    184.0f, 0.0f, 0.0f,
    200.0f, 0.0f, 0.0f,
    216.0f, 0.0f, 0.0f,
    plusStep(216), 1.0f, 0.0f,
    224.0f, 1.0f, 0.0f,
    230.0f, 1.0f, 0.0f,
    plusStep(230), 2.0f, 0.0f,
    236.0f, 2.0f, 0.0f,
    238.0f, 2.0f, 0.0f,
    plusStep(238), 3.0f, 0.0f,
    246.0f, 3.0f, 0.0f,
    plusStep(246), 4.0f, 0.0f,
    254.0f, 4.0f, 0.0f,
    plusStep(254), 5.0f, 0.0f,
    262.0f, 5.0f, 0.0f,
    280.0f, 5.0f, 0.0f,
};

// Brightness of the shaded scene: fades in over 0-16 s, out over 202-212 s, back in for the greetings and to
// black at 262 s.
inline constexpr float kFadeColor[] = {
    0.0f, 0.0f,
    16.0f, 1.0f,
    24.0f, 1.0f,
    32.0f, 1.0f,
    40.0f, 1.0f,
    48.0f, 1.0f,
    plusStep(48), 1.0f,
    56.0f, 1.0f,
    plusStep(56), 1.0f,
    minusFrame(64), 1.0f,
    minusFrame(72), 1.0f,
    minusFrame(80), 1.0f,
    minusFrame(88), 1.0f,
    87.98335f, 1.0f,
    minusFrame(96), 1.0f,
    minusFrame(104), 1.0f,
    112.0f, 1.0f,
    120.0f, 1.0f,
    plusStep(120), 1.0f,
    128.0f, 1.0f,
    plusStep(128), 1.0f,
    minusFrame(136), 1.0f,
    minusFrame(144), 1.0f,
    minusFrame(152), 1.0f,
    minusFrame(160), 1.0f,
    minusFrame(168), 1.0f,
    minusFrame(176), 1.0f,
    minusFrame(180), 1.0f,
    minusFrame(184), 1.0f,
    minusFrame(192), 1.0f,
    202.0f, 1.0f,
    212.0f, 0.0f,
    216.0f, 0.0f,
    220.0f, 1.0f,
    260.0f, 0.9f,
    262.0f, 0.0f,
    288.0f, 0.0f,
};

// Alpha threshold of the greeting overlay: at 1 or more it is hidden, at 0 every texel with alpha above 0 shows.
inline constexpr float kShoutOutFade[] = {
    0.0f, 1.5f,
    8.0f, 0.0f,
    10.0f, 0.0f,
    16.0f, 1.1f,
    216.0f, 1.1f,
    222.0f, 0.0f,
    258.0f, 0.0f,
    262.0f, 1.0f,
    276.0f, 1.0f,
};

}  // namespace orvanth::keys

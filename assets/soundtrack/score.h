#pragma once
// The music, written against the demo's script: which notes and hits sound when, on which bus, and how the
// buses are shaped over time.
#include <vector>

#include "assets/soundtrack/dsp.h"

namespace soundtrack {

constexpr double trackSeconds = 264.0;

// Pads go through a shared filter, melodic voices through an echo, rhythm straight to the mix; all three feed
// the reverb by different amounts.
struct Buses {
    Stereo pads, melody, rhythm;
    explicit Buses(std::size_t frames) : pads(frames), melody(frames), rhythm(frames) {}
};

// The times of the sculpture's pulses, each answered by an accent hit.
struct Accent {
    double time;
    bool snap;     // the bright hit; otherwise the deep boom
    double gain;
};
std::vector<Accent> accents();

void writeScore(Buses& buses);

// Cutoff of the pad filter, in hertz, at a time.
double padCutoff(double seconds);

// Overall level at a time: the fades that follow the picture, and silence at the very end.
double masterGain(double seconds);

}  // namespace soundtrack

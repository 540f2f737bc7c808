#pragma once
// Mixes the buses into the final stereo track: pad filter, echo, reverb, the overall level over time, and one
// fixed scale so the loudest sample sits just below full scale.
#include "assets/soundtrack/score.h"

namespace soundtrack {

// The finished track, -1 to 1. It is made in the buses' own memory, which it spends.
const Stereo& mixdown(Buses& buses);

}  // namespace soundtrack

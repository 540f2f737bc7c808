#include "animation/demo_tick.h"

namespace orvanth {

float demoTimeOfTick(std::uint32_t elapsedMs) { return static_cast<float>(elapsedMs) * 0.001f; }

}  // namespace orvanth

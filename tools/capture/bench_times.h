#pragma once
// When the bench draws its frames and how its timings are summed up: no GL, so they are tested on their own.
#include <vector>

#include "tools/capture/capture_options.h"

namespace orvanth::capture {

// The bench's frame times: all at --at, or one in the middle of each of N equal parts of the span.
std::vector<float> benchTimes(const CaptureOptions& options);

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double mean = 0.0;
};

// Of a sample that is not empty.
Spread spreadOf(std::vector<double> sample);

}  // namespace orvanth::capture

#pragma once
// --bench: how long each pass of a frame takes at the chosen size, at times across the script, and what a full
// capture would cost. Figures only, nothing is written.
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"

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

// Prints the table on standard output, or with --json the same figures as one JSON object; returns the exit status.
int runBench(const CaptureOptions& options, const CaptureRenderer& renderer);

}  // namespace orvanth::capture

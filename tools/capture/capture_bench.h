#pragma once
// --bench: how long each pass of a frame takes at the chosen size, at times across the script, and what a full
// capture would cost. Figures only, nothing is written.
#include "tools/capture/bench_times.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"

namespace orvanth::capture {

// Prints the table on standard output, or with --json the same figures as one JSON object; returns the exit status.
int runBench(const CaptureOptions& options, const CaptureRenderer& renderer);

}  // namespace orvanth::capture

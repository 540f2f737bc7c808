#pragma once
// The picture of the whole script: one small panel per track over 0 to 290 s, its components in colour, the
// camera's cuts as grey lines. gnuplot draws it from the CSV; its PNG arrives on gnuplot's standard output, so
// the output file name never enters the gnuplot program.
#include <string>
#include <vector>

#include "animation/parameter_tracks.h"

namespace orvanth::tools {

// The sample times of the plot: every 1/20 s from 0 to 290 s, plus every key time in that span, in order.
std::vector<float> plotTimes(const TrackTable& tracks = kParameterTracks);

// Times at which the camera cuts: the first row of each step pair of `ro` whose values change.
std::vector<float> plotCutTimes(const TrackTable& tracks = kParameterTracks);

// The complete gnuplot program, the CSV included as a data block.
std::string plotProgram(const TrackTable& tracks = kParameterTracks);

// Runs gnuplot and writes the PNG to `path`. On failure returns false with one line in `error`.
bool writePlot(const std::string& path, std::string& error, const TrackTable& tracks = kParameterTracks);

}  // namespace orvanth::tools

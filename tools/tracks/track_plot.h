#pragma once
// The picture of the whole script: one small panel per track over 0 to 290 s, its components in colour, the
// camera's cuts as grey lines. gnuplot draws it from the CSV; the picture arrives on gnuplot's standard output, so
// the output file name never enters the gnuplot program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/parameter_tracks.h"
#include "tools/common/tool_report.h"

namespace orvanth::tools {

// The sample times of the plot: every 1/20 s from 0 to 290 s, plus every key time in that span, in order.
std::vector<float> plotTimes(const TrackTable& tracks = kParameterTracks);

// Times at which the camera cuts: the first row of each step pair of `ro` whose values change.
std::vector<float> plotCutTimes(const TrackTable& tracks = kParameterTracks);

// A format the plot is drawn in: the file ending that names it, gnuplot's terminal for it, and how its files begin.
struct PlotFormat {
    std::string_view ending;     // ".png"
    std::string_view terminal;   // "pngcairo size 1500,1750"
    std::string_view signature;  // "\x89PNG"
};

// The format `path`'s ending names (in any case), if it names one.
std::optional<PlotFormat> plotFormatFor(std::string_view path);

// "FILE.png, FILE.svg or FILE.pdf", as the help names them.
std::string plotFileNames();

// Why `path` cannot be a plot's name, in one line; "" when its ending names a format.
std::string plotNameProblem(std::string_view path);

// The complete gnuplot program for a format, the CSV included as a data block.
std::string plotProgram(const PlotFormat& format, const TrackTable& tracks = kParameterTracks);

// Runs gnuplot and writes the picture to `path` whole (in the format its name asks for): done, or why not.
Outcome writePlot(const std::string& path, const TrackTable& tracks = kParameterTracks);

}  // namespace orvanth::tools

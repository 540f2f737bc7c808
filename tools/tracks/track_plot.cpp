#include "tools/tracks/track_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "animation/parameter_tracks.h"
#include "tools/common/atomic_file.h"
#include "tools/common/child_process.h"
#include "tools/common/option_values.h"
#include "tools/tracks/track_csv.h"

namespace orvanth::tools {

namespace {

constexpr float kPlotEnd = 290.0f;
constexpr int kSamplesPerSecond = 20;
// Step pairs are written 2^-16 s apart, 2^-15 s where floats are coarser; anything this close is a jump.
constexpr float kStepPairWidth = 0x1p-15f;
constexpr const char* kComponentColours[] = {"#d62728", "#2ca02c", "#1f77b4", "#ff7f0e"};
constexpr const char* kComponentNames[] = {"x", "y", "z", "w"};
constexpr PlotFormat kPlotFormats[] = {
    {".png", "pngcairo size 1500,1750", "\x89PNG"},
    {".svg", "svg size 1500,1750", "<?xml"},
    {".pdf", "pdfcairo size 15in,17.5in", "%PDF"},
};

// Keys lie flat, each row a time followed by its component values: with three components, row 2
// starts at keys + 8.
const float* Row(const ParameterTrack& track, int row) { return track.keys + row * (track.componentCount + 1); }

std::string formatted(const char* format, double a, double b = 0.0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The value span a panel shows: the sampled minimum and maximum with a margin, one unit around a constant.
std::pair<double, double> PanelRange(const ParameterTrack& track, const std::vector<float>& times) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const float t : times) {
        const TrackValue value = EvaluateTrack(track, t);
        for (int k = 0; k < track.componentCount; ++k) {
            low = std::min(low, static_cast<double>(value.values[k]));
            high = std::max(high, static_cast<double>(value.values[k]));
        }
    }
    // Values from 2 to 7 get a margin of 0.4 and show as 1.6 to 7.4; a constant 3 shows as 2.5 to
    // 3.5, since a range of zero height could not be drawn properly.
    const double margin = high - low > 1e-6 ? 0.08 * (high - low) : 0.5;
    return {low - margin, high + margin};
}

}  // namespace

std::vector<float> plotTimes(const TrackTable& tracks) {
    std::vector<float> times;
    for (int i = 0; i <= static_cast<int>(kPlotEnd) * kSamplesPerSecond; ++i) {
        times.push_back(static_cast<float>(i) / static_cast<float>(kSamplesPerSecond));
    }
    for (const ParameterTrack& track : tracks) {
        for (int row = 0; row < track.keyCount; ++row) {
            const float t = Row(track, row)[0];
            if (t >= 0.0f && t <= kPlotEnd) times.push_back(t);
        }
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::vector<float> plotCutTimes(const TrackTable& tracks) {
    const ParameterTrack& ro = tracks[0];
    std::vector<float> cuts;
    for (int row = 0; row + 1 < ro.keyCount; ++row) {
        const float* a = Row(ro, row);
        const float* b = Row(ro, row + 1);
        const bool moves = !std::equal(a + 1, a + 1 + ro.componentCount, b + 1);
        if (b[0] - a[0] <= kStepPairWidth && moves) cuts.push_back(a[0]);
    }
    return cuts;
}

std::optional<PlotFormat> plotFormatFor(std::string_view path) {
    for (const PlotFormat& format : kPlotFormats) {
        if (path.size() <= format.ending.size()) continue;
        const std::string_view ending = path.substr(path.size() - format.ending.size());
        if (std::equal(ending.begin(), ending.end(), format.ending.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return format;
        }
    }
    return std::nullopt;
}

std::string plotFileNames() {
    std::string names;
    for (std::size_t i = 0; i < std::size(kPlotFormats); ++i) {
        names += (i == 0 ? "" : i + 1 == std::size(kPlotFormats) ? " or " : ", ") + std::string("FILE") +
                 std::string(kPlotFormats[i].ending);
    }
    return names;
}

std::string plotNameProblem(std::string_view path) {
    return plotFormatFor(path) ? "" : quoted(path) + " names no format the plot is drawn in: give " + plotFileNames();
}

std::string plotProgram(const PlotFormat& format, const TrackTable& tracks) {
    const std::vector<float> times = plotTimes(tracks);
    std::string program =
        "set terminal " + std::string(format.terminal) + " noenhanced font 'DejaVu Sans,8'\n"
        "set output\n"
        "set datafile separator ','\n"
        "set datafile columnheaders\n"
        "$tracks << EOD\n";
    program += csvHeader(tracks) + "\n";
    for (const float t : times) program += csvRow(t, tracks) + "\n";
    program +=
        "EOD\n"
        "set multiplot layout 7,3 title 'Orvanth I: the 21 parameter tracks over 0 to 290 s (grey lines: camera cuts)'"
        " font ',11'\n"
        "set xrange [0:290]\n"
        "set xtics 0,20 font ',7'\n"
        "set ytics font ',7'\n"
        "set mxtics 2\n"
        "set grid xtics lc rgb '#eeeeee'\n"
        "set key outside top right horizontal samplen 1.5 font ',7'\n"
        "set lmargin 6\nset rmargin 1\nset tmargin 2\nset bmargin 1.5\n";
    for (const float cut : plotCutTimes(tracks)) {
        program += formatted("set arrow from first %.9g, graph 0 to first %.9g, graph 1 nohead back lc rgb '#b0b0b0' dt 2\n",
                          cut, cut);
    }
    int column = 2;  // column 1 holds the time
    for (int i = 0; i < kTrackCount; ++i) {
        const ParameterTrack& track = tracks[i];
        const auto [low, high] = PanelRange(track, times);
        program += formatted("set yrange [%.9g:%.9g]\n", low, high);
        program += "set label 1 '" + std::to_string(i) + "  " + track.name +
                   "' at graph 0, graph 1 offset 0,0.8 left font ',9'\n";
        program += "plot ";
        for (int k = 0; k < track.componentCount; ++k, ++column) {
            if (k > 0) program += ", ";
            program += "$tracks using 1:" + std::to_string(column) + " with lines lw 1.2 lc rgb '" +
                       kComponentColours[k] + "' title '" + kComponentNames[k] + "'";
        }
        program += "\n";
    }
    program += "unset multiplot\n";
    return program;
}

Outcome writePlot(const std::string& path, const TrackTable& tracks) {
    const std::optional<PlotFormat> format = plotFormatFor(path);
    if (!format) return refused(plotNameProblem(path));
    // The output is tried before gnuplot works: a plot that cannot be written is refused at once.
    if (const std::string problem = fileOutputProblem(path); !problem.empty()) return refused(problem);
    std::string error;
    const ChildResult gnuplot = runChild({"gnuplot"}, plotProgram(*format, tracks));
    if (!gnuplot.started) {
        return refused("cannot start gnuplot (" + gnuplot.startError + "); it comes with the gnuplot-nox package");
    }
    if (gnuplot.exitStatus != 0 || !gnuplot.output.starts_with(format->signature)) {
        return failed(kExitWriteFailed,
                      "gnuplot did not draw the plot (exit status " + std::to_string(gnuplot.exitStatus) + ")");
    }
    if (!writeFileAtomically(path, gnuplot.output.data(), gnuplot.output.size(), error)) {
        return failed(kExitWriteFailed, error);
    }
    return done();
}

}  // namespace orvanth::tools

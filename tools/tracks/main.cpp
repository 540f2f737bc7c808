// orvanth-tracks: the demo's script at given times, as CSV on standard output, or as a picture.
//   orvanth-tracks T...             one CSV row per time T (seconds), after a header line
//   orvanth-tracks --plot FILE.png  all 21 tracks over 0 to 290 s, drawn by gnuplot
// Exit status: 0 done, 2 bad command line or a time that is not a number, 3 the plot could not be made.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tracks/track_csv.h"
#include "tools/tracks/track_plot.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kPlotError = 3;

int printUsage() {
    std::fprintf(stderr, "usage: orvanth-tracks T... | orvanth-tracks --plot FILE.png\n");
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return printUsage();

    if (args[0] == "--plot") {
        if (args.size() != 2) return printUsage();
        std::string error;
        if (!orvanth::tools::writePlot(std::string(args[1]), error)) {
            std::fprintf(stderr, "orvanth-tracks: %s\n", error.c_str());
            return kPlotError;
        }
        return 0;
    }

    std::vector<float> times;
    for (const std::string_view arg : args) {
        const auto t = orvanth::tools::parseTime(arg);
        if (!t) {
            std::fprintf(stderr, "orvanth-tracks: not a time in seconds: '%.*s'\n", static_cast<int>(arg.size()),
                         arg.data());
            return kUsageError;
        }
        times.push_back(*t);
    }
    std::printf("%s\n", orvanth::tools::csvHeader().c_str());
    for (const float t : times) std::printf("%s\n", orvanth::tools::csvRow(t).c_str());
    return 0;
}

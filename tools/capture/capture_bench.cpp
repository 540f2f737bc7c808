#include "tools/capture/capture_bench.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "tools/capture/progress_line.h"
#include "tools/common/png_image.h"

namespace orvanth::capture {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr std::array<const char*, kPassCount> kPassNames{"scene pass", "horizontal blur pass",
                                                         "vertical blur pass", "composite pass"};

void printRow(const char* name, const std::vector<double>& sample) {
    const Spread spread = spreadOf(sample);
    std::printf("%-22s %10.2f %10.2f %10.2f\n", name, spread.min, spread.median, spread.mean);
}

}  // namespace

int runBench(const CaptureOptions& options, const CaptureRenderer& renderer) {
    const std::vector<float> times = benchTimes(options);
    const int passes = passesDrawn(renderer);
    std::array<std::vector<double>, kPassCount> passTimes;
    std::vector<double> frameTimes;
    std::vector<double> readTimes;
    std::vector<double> encodeTimes;

    // No frame needs to go first uncounted: the renderer's warm-up had the GL generate the programs' code.
    ProgressLine progress(static_cast<std::int64_t>(times.size()), options.quiet);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const DemoClock clock = [t = times[i]] { return t; };
        double frame = 0.0;
        for (int p = 0; p < passes; ++p) {
            const Clock::time_point start = Clock::now();
            renderPass(renderer.pipeline->frame, p, clock);
            glFinish();
            passTimes[p].push_back(millisecondsSince(start));
            frame += passTimes[p].back();
        }
        frameTimes.push_back(frame);
        Clock::time_point start = Clock::now();
        const PixelsRGBA8 picture = readPicture(renderer);
        readTimes.push_back(millisecondsSince(start));
        start = Clock::now();
        std::vector<std::uint8_t> png;
        tools::encodePng(picture, png);
        encodeTimes.push_back(millisecondsSince(start));
        progress.update(static_cast<std::int64_t>(i + 1));
    }
    progress.finish();

    const char* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("orvanth-capture bench: %zu frames at %dx%d on %s, ", times.size(), options.width, options.height,
                renderer_name != nullptr ? renderer_name : "an unknown GL");
    if (options.benchAtOneTime) {
        std::printf("all at t = %s s\n", shortestDecimal(options.at).c_str());
    } else {
        std::printf("spread over %s to %s s\n", shortestDecimal(options.schedule.from).c_str(),
                    shortestDecimal(options.schedule.to).c_str());
    }
    std::printf("%-22s %10s %10s %10s\n", "milliseconds", "min", "median", "mean");
    for (int p = 0; p < passes; ++p) printRow(kPassNames[p], passTimes[p]);
    printRow("all passes", frameTimes);
    printRow("read back", readTimes);
    printRow("PNG encode", encodeTimes);

    const Spread frame = spreadOf(frameTimes);
    const double withPng = frame.mean + spreadOf(readTimes).mean + spreadOf(encodeTimes).mean;
    std::printf("frames per second: %.3f (median of all passes)\n", 1000.0 / frame.median);
    const auto count = static_cast<double>(options.schedule.count);
    std::printf("capture of %s to %s s at %d fps (%lld frames): about %s drawing, %s with PNG files "
                "(%.1f%% spent reading back and encoding)\n",
                shortestDecimal(options.schedule.from).c_str(), shortestDecimal(options.schedule.to).c_str(),
                options.schedule.fps, static_cast<long long>(options.schedule.count),
                formatDuration(count * frame.mean / 1000.0).c_str(), formatDuration(count * withPng / 1000.0).c_str(),
                100.0 * (withPng - frame.mean) / withPng);
    return 0;
}

}  // namespace orvanth::capture

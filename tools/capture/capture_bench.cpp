#include "tools/capture/capture_bench.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/capture/progress_line.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/capture/video_segments.h"
#include "tools/common/child_process.h"
#include "tools/common/data_file.h"
#include "tools/common/png_image.h"

namespace orvanth::capture {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so setting the system time during a bench cannot spoil a
// figure.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// In pass order: the index that picks a name here also picks the pass to draw and its samples.
constexpr std::array<const char*, kPassCount> kPassNames{"scene pass", "horizontal blur pass",
                                                         "vertical blur pass", "composite pass"};

// The column widths repeat those of the heading in printTable; change them together.
void printRow(const char* name, const std::vector<double>& sample) {
    const Spread spread = spreadOf(sample);
    std::printf("%-22s %10.2f %10.2f %10.2f\n", name, spread.min, spread.median, spread.mean);
}

// What a bench run measured, in milliseconds per frame.
struct BenchFigures {
    std::array<std::vector<double>, kPassCount> passes;
    int passesDrawn = 0;
    std::vector<double> frames;  // all passes drawn
    std::vector<double> readBack;
    std::vector<double> pngEncode;
    std::string renderer;
    std::optional<SegmentTimings> video;  // the farm's two video steps, when ffmpeg can do them
};

// The frames drawn for timing the video steps: enough for x264 to settle, few enough to hold at any size.
constexpr std::int64_t kVideoFrames = 30;

// A run of consecutive frames from the middle of the span, as a segment holds them (no more than the bench's own
// count, so a short bench stays short), for timing the video steps.
std::vector<PixelsRGBA8> consecutiveFrames(const CaptureOptions& options, const CaptureRenderer& renderer) {
    const FrameSchedule& schedule = options.schedule;
    const std::int64_t count = std::min({kVideoFrames, static_cast<std::int64_t>(options.benchFrames), schedule.count});
    std::vector<PixelsRGBA8> frames;
    if (options.width % 2 != 0 || options.height % 2 != 0) return frames;
    for (std::int64_t n = (schedule.count - count) / 2, end = n + count; n < end; ++n) {
        drawFrame(renderer, frameTime(schedule, n));
        frames.push_back(readPicture(renderer));
    }
    return frames;
}

// The whole span's capture at these figures: drawing only, and with reading back and encoding the PNG files.
struct Estimate {
    double frameMilliseconds = 0.0;  // with the PNG files
    double drawingSeconds = 0.0;
    double seconds = 0.0;
};

// Multiplies mean costs by the schedule's frame count, not by the number of frames benched. Means
// are used because a total is the count times the mean. With 40 ms of drawing, 4 ms of reading
// back and 6 ms of encoding, 1000 frames give 50 ms a frame, 40 s of drawing and 50 s in all.
Estimate estimateOf(const CaptureOptions& options, const BenchFigures& figures) {
    const double drawing = spreadOf(figures.frames).mean;
    const double withPng = drawing + spreadOf(figures.readBack).mean + spreadOf(figures.pngEncode).mean;
    const auto count = static_cast<double>(options.schedule.count);
    return {withPng, count * drawing / 1000.0, count * withPng / 1000.0};
}

void printTable(const CaptureOptions& options, const BenchFigures& figures) {
    std::printf("orvanth-capture bench: %zu frames at %dx%d on %s, ", figures.frames.size(), options.width,
                options.height, figures.renderer.c_str());
    if (options.benchAtOneTime) {
        std::printf("all at t = %s s\n", shortestDecimal(options.at).c_str());
    } else {
        std::printf("spread over %s to %s s\n", shortestDecimal(options.schedule.from).c_str(),
                    shortestDecimal(options.schedule.to).c_str());
    }
    std::printf("%-22s %10s %10s %10s\n", "milliseconds", "min", "median", "mean");
    for (int p = 0; p < figures.passesDrawn; ++p) printRow(kPassNames[p], figures.passes[p]);
    printRow("all passes", figures.frames);
    printRow("read back", figures.readBack);
    printRow("PNG encode", figures.pngEncode);

    const Estimate estimate = estimateOf(options, figures);
    std::printf("frames per second: %.3f (median of all passes)\n", 1000.0 / spreadOf(figures.frames).median);
    std::printf("capture of %s to %s s at %d fps (%lld frames): about %s drawing, %s with PNG files "
                "(%.1f%% spent reading back and encoding)\n",
                shortestDecimal(options.schedule.from).c_str(), shortestDecimal(options.schedule.to).c_str(),
                options.schedule.fps, static_cast<long long>(options.schedule.count),
                formatDuration(estimate.drawingSeconds).c_str(), formatDuration(estimate.seconds).c_str(),
                100.0 * (estimate.seconds - estimate.drawingSeconds) / estimate.seconds);
    if (figures.video) {
        std::printf("video in segments of %lld frames: %.1f ms a frame to encode a segment from its PNG files, "
                    "%.1f s to encode the span's sound, %.1f s to join them\n",
                    static_cast<long long>(options.segmentFrames), figures.video->encodeMilliseconds,
                    figures.video->soundSeconds, figures.video->joinSeconds);
    }
}

// ordered_json keeps the keys as inserted, so they print as min, median, mean and not sorted by
// name.
nlohmann::ordered_json spreadJson(const std::vector<double>& sample) {
    const Spread spread = spreadOf(sample);
    return {{"min", spread.min}, {"median", spread.median}, {"mean", spread.mean}};
}

// "scene pass" -> "scene_pass", as the JSON names a row of the table.
std::string jsonKey(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    // tolower is undefined for a negative char, hence the unsigned parameter. "PNG encode" becomes
    // "png_encode".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The table's figures as one JSON object on one line; the README lists the fields.
void printJson(const CaptureOptions& options, const BenchFigures& figures) {
    nlohmann::ordered_json milliseconds;
    for (int p = 0; p < figures.passesDrawn; ++p) milliseconds[jsonKey(kPassNames[p])] = spreadJson(figures.passes[p]);
    milliseconds[jsonKey("all passes")] = spreadJson(figures.frames);
    milliseconds[jsonKey("read back")] = spreadJson(figures.readBack);
    milliseconds[jsonKey("PNG encode")] = spreadJson(figures.pngEncode);
    const Estimate estimate = estimateOf(options, figures);
    const nlohmann::ordered_json bench = {
        {"frames", figures.frames.size()},
        {"width", options.width},
        {"height", options.height},
        {"picture", options.scene ? "scene" : "final"},
        {"renderer", figures.renderer},
        {"at", options.benchAtOneTime ? nlohmann::ordered_json(options.at) : nlohmann::ordered_json(nullptr)},
        {"milliseconds", milliseconds},
        {"frames_per_second", 1000.0 / spreadOf(figures.frames).median},
        {"capture",
         {{"from", options.schedule.from},
          {"to", options.schedule.to},
          {"fps", options.schedule.fps},
          {"frames", options.schedule.count},
          {"milliseconds_per_frame", estimate.frameMilliseconds},
          {"drawing_seconds", estimate.drawingSeconds},
          {"seconds", estimate.seconds},
          {"segment_frames", options.segmentFrames},
          {"segment_milliseconds_per_frame", figures.video ? nlohmann::ordered_json(figures.video->encodeMilliseconds)
                                                           : nlohmann::ordered_json(nullptr)},
          {"sound_seconds", figures.video ? nlohmann::ordered_json(figures.video->soundSeconds)
                                          : nlohmann::ordered_json(nullptr)},
          {"join_seconds", figures.video ? nlohmann::ordered_json(figures.video->joinSeconds)
                                         : nlohmann::ordered_json(nullptr)}}},
    };
    std::printf("%s\n", bench.dump().c_str());
}

}  // namespace

int runBench(const CaptureOptions& options, const CaptureRenderer& renderer) {
    const std::vector<float> times = benchTimes(options);
    BenchFigures figures;
    figures.passesDrawn = passesDrawn(renderer);

    // No frame needs to go first uncounted: the renderer's warm-up had the GL generate the programs' code.
    ProgressLine progress(static_cast<std::int64_t>(times.size()), options.quiet);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const DemoClock clock = [t = times[i]] { return t; };
        double frame = 0.0;
        for (int p = 0; p < figures.passesDrawn; ++p) {
            const Clock::time_point start = Clock::now();
            renderPass(renderer.pipeline->frame, p, clock);
            glFinish();
            figures.passes[p].push_back(millisecondsSince(start));
            frame += figures.passes[p].back();
        }
        figures.frames.push_back(frame);
        Clock::time_point start = Clock::now();
        const PixelsRGBA8 picture = readPicture(renderer);
        figures.readBack.push_back(millisecondsSince(start));
        start = Clock::now();
        std::vector<std::uint8_t> png;
        tools::encodePng(picture, png);
        figures.pngEncode.push_back(millisecondsSince(start));
        progress.update(static_cast<std::int64_t>(i + 1));
    }
    progress.finish();
    // The farm's video steps, timed on a run of frames such as a segment holds.
    if (tools::isOnPath("ffmpeg")) {
        const std::vector<PixelsRGBA8> kept = consecutiveFrames(options, renderer);
        std::string error;
        std::optional<std::string> soundtrack;
        if (tools::soundtrackProblem(options.soundtrack).empty()) soundtrack = options.soundtrack;
        if (!kept.empty()) {
            figures.video = timeSegmentSteps(kept, options.schedule.fps, options.schedule.from,
                                             options.schedule.to - options.schedule.from, soundtrack,
                                             options.segmentFrames, error);
        }
    }

    const char* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    figures.renderer = renderer_name != nullptr ? renderer_name : "an unknown GL";
    if (options.benchJson) {
        printJson(options, figures);
    } else {
        printTable(options, figures);
    }
    return 0;
}

}  // namespace orvanth::capture

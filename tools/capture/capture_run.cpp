#include "tools/capture/capture_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tools/capture/interruption.h"
#include "tools/capture/png_image.h"
#include "tools/capture/progress_line.h"
#include "tools/capture/video_pipe.h"

namespace orvanth::capture {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Writes frame n's picture; false with `error` set when it could not.
using FrameWriter = std::function<bool(const PixelsRGBA8& picture, std::int64_t n, std::string& error)>;

struct SpanResult {
    std::int64_t written = 0;  // frames 0 .. written - 1 are out
    int status = kExitDone;
    std::string error;  // why a write failed
};

// Draws, reads back and writes the frames of the span in order, with the progress line, until the last one, a
// failed write or an interruption. The frame being drawn when a signal comes is still written.
SpanResult runSpan(const CaptureOptions& options, const CaptureRenderer& renderer, const FrameWriter& write) {
    const FrameSchedule& schedule = options.schedule;
    SpanResult result;
    ProgressLine progress(schedule.count, options.quiet);
    double drawing = 0.0;
    double writing = 0.0;
    const Clock::time_point start = Clock::now();
    progress.update(0);
    for (std::int64_t n = 0; n < schedule.count; ++n) {
        if (interruptingSignal() != 0) break;
        const Clock::time_point drawStart = Clock::now();
        drawFrame(renderer, frameTime(schedule, n));
        const PixelsRGBA8 picture = readPicture(renderer);
        const Clock::time_point writeStart = Clock::now();
        drawing += std::chrono::duration<double>(writeStart - drawStart).count();
        if (!write(picture, n, result.error)) {
            progress.finish();
            result.status = kExitWriteFailed;
            return result;
        }
        writing += secondsSince(writeStart);
        result.written = n + 1;
        progress.update(result.written);
    }
    progress.finish();
    if (result.written < schedule.count) {
        result.status = 128 + interruptingSignal();
        return result;
    }
    if (!options.quiet) {
        const double total = secondsSince(start);
        std::fprintf(stderr,
                     "orvanth-capture: %lld frames in %.1f s (%.2f fps); drawing and reading back %.1f s, "
                     "writing %.1f s (%.1f%% of the run)\n",
                     static_cast<long long>(result.written), total, static_cast<double>(result.written) / total,
                     drawing, writing, total > 0.0 ? 100.0 * writing / total : 0.0);
    }
    return result;
}

std::string resumeHint(const CaptureOptions& options, std::int64_t written) {
    return "resume with --from " + shortestDecimal(frameTimeExact(options.schedule, written));
}

}  // namespace

int captureStill(const CaptureOptions& options, const CaptureRenderer& renderer) {
    drawFrame(renderer, static_cast<float>(options.at));
    std::string error;
    if (!writePng(options.out, readPicture(renderer), error)) {
        std::fprintf(stderr, "orvanth-capture: %s\n", error.c_str());
        return kExitWriteFailed;
    }
    return kExitDone;
}

int captureSequence(const CaptureOptions& options, const CaptureRenderer& renderer) {
    const std::filesystem::path folder(options.out);
    // A run killed while writing a frame left its temporary; this run writes that frame again.
    discardLeftoverTemporaries(options.out, [&](const std::string& name) {
        for (std::int64_t n = 0; n < options.schedule.count; ++n) {
            if (name == frameFileName(frameIndex(options.schedule, n))) return true;
        }
        return false;
    });
    const SpanResult result = runSpan(options, renderer, [&](const PixelsRGBA8& picture, std::int64_t n, std::string& error) {
        return writePng((folder / frameFileName(frameIndex(options.schedule, n))).string(), picture, error);
    });
    if (result.status == kExitDone) return result.status;
    // A failed write (a full disk, say) keeps the frames made before it, as an interruption does.
    const std::string what = result.status == kExitWriteFailed ? result.error : "interrupted";
    const std::int64_t first = frameIndex(options.schedule, 0);
    if (result.written == 0) {
        std::fprintf(stderr, "orvanth-capture: %s%s\n", what.c_str(),
                     result.status > 128 ? " before the first frame; nothing was written" : "");
    } else {
        std::fprintf(stderr, "orvanth-capture: %s; %s to %s are in %s; %s\n", what.c_str(),
                     frameFileName(first).c_str(), frameFileName(first + result.written - 1).c_str(),
                     options.out.c_str(), resumeHint(options, result.written).c_str());
    }
    return result.status;
}

int captureVideo(const CaptureOptions& options, const CaptureRenderer& renderer, bool withSoundtrack) {
    VideoSettings settings{options.out, options.container, options.width, options.height, options.schedule.fps,
                           options.schedule.from, options.schedule.to - options.schedule.from, std::nullopt};
    if (withSoundtrack) settings.soundtrack = options.soundtrack;
    VideoPipe video;
    std::string error;
    switch (startVideo(settings, video, error)) {
        case VideoStart::Started: break;
        case VideoStart::FfmpegMissing:
            std::fprintf(stderr, "orvanth-capture: ffmpeg is needed for a video (sudo apt-get install ffmpeg)\n");
            return kExitBadInput;
        case VideoStart::Failed: std::fprintf(stderr, "orvanth-capture: %s\n", error.c_str()); return kExitWriteFailed;
    }
    const SpanResult result = runSpan(options, renderer, [&](const PixelsRGBA8& picture, std::int64_t, std::string& why) {
        if (sendFrame(video, picture)) return true;
        why = "ffmpeg stopped taking frames";
        return false;
    });
    if (result.written == 0) {
        abandonVideo(video);
        if (result.status > 128) {
            std::fprintf(stderr, "orvanth-capture: interrupted before the first frame; nothing was written\n");
        } else {
            std::fprintf(stderr, "orvanth-capture: %s\n", result.error.c_str());
        }
        return result.status;
    }
    // An interrupted run keeps the frames it made: ffmpeg finishes them into a whole video, its sound cut to them.
    std::optional<double> cutAt;
    if (result.written < options.schedule.count) cutAt = static_cast<double>(result.written) / options.schedule.fps;
    if (!finishVideo(video, error, cutAt)) {
        std::fprintf(stderr, "orvanth-capture: %s\n", error.c_str());
        return kExitWriteFailed;
    }
    if (result.status == kExitWriteFailed) std::fprintf(stderr, "orvanth-capture: %s\n", result.error.c_str());
    if (result.status > 128) {
        std::fprintf(stderr, "orvanth-capture: interrupted; %s holds %lld frames from %s s; %s and a new --out\n",
                     options.out.c_str(), static_cast<long long>(result.written),
                     shortestDecimal(options.schedule.from).c_str(), resumeHint(options, result.written).c_str());
    }
    return result.status;
}

}  // namespace orvanth::capture

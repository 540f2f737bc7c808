#include "tools/capture/capture_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "tools/capture/frame_folder.h"
#include "tools/capture/interruption.h"
#include "tools/capture/progress_line.h"
#include "tools/capture/video_pipe.h"
#include "tools/capture/video_segments.h"
#include "tools/common/png_image.h"
#include "tools/common/option_values.h"

namespace orvanth::capture {

namespace {

using Clock = std::chrono::steady_clock;

// A line with numbers in it, printf-style.
template <typename... Values>
std::string formatted(const char* format, Values... values) {
    char line[1024];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// "" when frames of this size in `folder` can make a video; else the refusal.
std::string oddSizeRefusal(const std::string& folder, int width, int height) {
    if (width % 2 == 0 && height % 2 == 0) return "";
    return "a video needs an even width and height; the frames in " + folder + " are " + tools::sizeText(width, height);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Writes frame n's picture; false with `error` set when it could not.
using FrameWriter = std::function<bool(const PixelsRGBA8& picture, std::int64_t n, std::string& error)>;

struct SpanResult {
    std::int64_t written = 0;   // frames drawn and written
    std::int64_t appeared = 0;  // frames wanted at the start that another run wrote whole before this one came to them
    std::int64_t next = 0;      // the first frame of the span not done, when interrupted
    int status = kExitDone;
    std::string error;    // why a write failed
    std::string summary;  // how long it took, unless quiet
};

// Which frames of the span to draw; all of them when empty.
using FrameFilter = std::function<bool(std::int64_t n)>;

// Draws, reads back and writes the wanted frames of the span in order, with the progress line, until the last
// one, a failed write or an interruption. The frame being drawn when a signal comes is still written. `wanted` is
// asked again as each frame comes up, so a frame that another run wrote meanwhile is left alone.
SpanResult runSpan(const CaptureOptions& options, const CaptureRenderer& renderer, const FrameWriter& write,
                   const FrameFilter& wanted = {}) {
    const FrameSchedule& schedule = options.schedule;
    std::vector<bool> wantedAtStart(static_cast<std::size_t>(schedule.count), true);
    std::int64_t toDraw = schedule.count;
    if (wanted) {
        toDraw = 0;
        for (std::int64_t n = 0; n < schedule.count; ++n) {
            const bool drawIt = wanted(n);
            wantedAtStart[static_cast<std::size_t>(n)] = drawIt;
            toDraw += drawIt ? 1 : 0;
        }
    }
    SpanResult result;
    ProgressLine progress(toDraw, options.quiet);
    double drawing = 0.0;
    double writing = 0.0;
    const Clock::time_point start = Clock::now();
    progress.update(0);
    std::int64_t done = 0;  // wanted frames written or found written
    for (std::int64_t n = 0; n < schedule.count; ++n, result.next = n) {
        if (!wantedAtStart[static_cast<std::size_t>(n)]) continue;
        if (interruptingSignal() != 0) break;
        if (wanted && !wanted(n)) {
            ++result.appeared;
            progress.update(++done);
            continue;
        }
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
        result.written += 1;
        progress.update(++done);
    }
    progress.finish();
    if (done < toDraw) {
        result.status = kExitSignalBase + interruptingSignal();
        return result;
    }
    if (!options.quiet && result.written > 0) {
        const double total = secondsSince(start);
        result.summary = formatted("%lld frames in %.1f s (%.2f fps); drawing and reading back %.1f s, writing %.1f s "
                                   "(%.1f%% of the run)",
                                   static_cast<long long>(result.written), total,
                                   static_cast<double>(result.written) / total, drawing, writing,
                                   total > 0.0 ? 100.0 * writing / total : 0.0);
    }
    return result;
}

// Starts ffmpeg on a video of the span; the outcome says why not.
tools::Outcome startVideoOf(const CaptureOptions& options, int width, int height, bool withSoundtrack,
                            VideoPipe& video) {
    // Whatever a run killed while making this same video left beside it goes first.
    discardLeftoverVideos(options.out);
    VideoSettings settings{options.out, options.container, width, height, options.schedule.fps,
                           options.schedule.from, options.schedule.to - options.schedule.from, std::nullopt};
    if (withSoundtrack) settings.soundtrack = options.soundtrack;
    std::string error;
    switch (startVideo(settings, video, error)) {
        case VideoStart::Started: return tools::done();
        case VideoStart::FfmpegMissing: return tools::refused(kFfmpegNeeded);
        case VideoStart::Failed: return tools::failed(kExitWriteFailed, error);
    }
    return tools::failed(kExitWriteFailed, error);
}

std::string resumeHint(const CaptureOptions& options, std::int64_t next) {
    if (options.shard) return "run the same command again: it skips the frames already there";
    return "resume with --from " + shortestDecimal(frameTimeExact(options.schedule, next));
}

}  // namespace

tools::Outcome captureStill(const CaptureOptions& options, const CaptureRenderer& renderer) {
    drawFrame(renderer, demoTimeAtOrBefore(options.at));
    std::string error;
    if (!tools::writePng(options.out, readPicture(renderer), error)) return tools::failed(kExitWriteFailed, error);
    return tools::done();
}

tools::Outcome captureSequence(const CaptureOptions& options, const CaptureRenderer& renderer) {
    const auto pathOf = [&](std::int64_t n) { return framePath(options.out, options.schedule, n); };
    // A shard making segments draws the frames of its own segments that are not made yet; the others draw every
    // N-th frame.
    const std::optional<SegmentWork> segmentWork =
        options.segments.empty() ? std::nullopt : std::optional<SegmentWork>(planSegmentWork(options));
    const auto ours = [&](std::int64_t n) {
        if (segmentWork) return segmentWork->draws(n);
        return !options.shard || inShard(options.schedule, *options.shard, n);
    };
    // A run killed while writing a frame left its temporary; this run writes that frame again. Only this run's
    // own frames are looked at, so shards sharing the folder leave each other's work alone.
    tools::discardLeftoverTemporaries(options.out, [&](const std::string& name) {
        for (std::int64_t n = 0; n < options.schedule.count; ++n) {
            if (ours(n) && name == frameFileName(frameIndex(options.schedule, n))) return true;
        }
        return false;
    });
    // A shard leaves out the other shards' frames and those a run before it wrote whole at this size, so a
    // repeated or restarted shard does no work twice.
    FrameFilter wanted;
    std::int64_t alreadyThere = 0;
    if (options.shard) {
        const tools::PngSize size{options.width, options.height};
        wanted = [ours, pathOf, size](std::int64_t n) { return ours(n) && tools::wholePngSize(pathOf(n)) != size; };
        for (std::int64_t n = 0; n < options.schedule.count; ++n) {
            if (ours(n) && !wanted(n)) ++alreadyThere;
        }
    }
    const SpanResult result = runSpan(
        options, renderer,
        [&](const PixelsRGBA8& picture, std::int64_t n, std::string& error) {
            return tools::writePng(pathOf(n), picture, error);
        },
        wanted);
    if (result.status == kExitDone) {
        std::string segmentsDone;
        if (segmentWork) {
            const SegmentVerdict made = makeSegments(options, *segmentWork);
            if (made.status != kExitDone) return tools::failed(made.status, made.line);
            segmentsDone = "; " + std::to_string(segmentWork->toMake.size()) + " segments encoded, " +
                           std::to_string(segmentWork->alreadyWhole) + " already there" +
                           (segmentWork->makeSound ? "; the span's sound encoded" : "");
        }
        if (options.shard && !options.quiet) {
            return tools::done(formatted("shard %d/%d: %lld frames drawn, %lld already there%s", options.shard->index,
                                         options.shard->count, static_cast<long long>(result.written),
                                         static_cast<long long>(alreadyThere + result.appeared),
                                         segmentsDone.c_str()));
        }
        return tools::done(result.summary);
    }
    // A failed write (a full disk, say) keeps the frames made before it, as an interruption does.
    const std::string what = result.status == kExitWriteFailed ? result.error : "interrupted";
    if (result.written == 0) {
        return tools::failed(result.status, what + (result.status > kExitSignalBase
                                                        ? " before the first frame; nothing was written"
                                                        : ""));
    }
    if (options.shard) {
        return tools::failed(result.status,
                             formatted("%s; %lld frames of shard %d/%d are in %s; %s", what.c_str(),
                                       static_cast<long long>(result.written), options.shard->index,
                                       options.shard->count, options.out.c_str(),
                                       resumeHint(options, result.next).c_str()));
    }
    const std::int64_t first = frameIndex(options.schedule, 0);
    return tools::failed(result.status, what + "; " + frameFileName(first) + " to " +
                                            frameFileName(first + result.written - 1) + " are in " + options.out +
                                            "; " + resumeHint(options, result.next));
}

namespace {

// The size and time of last change of a file, to tell whether it changed while a run used it.
struct FileState {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> fileState(const std::string& file) {
    std::error_code ec;
    FileState state{std::filesystem::file_size(file, ec), {}};
    if (ec) return std::nullopt;
    state.modified = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return state;
}

// --assemble with --segments: the segments joined as they are, with the soundtrack of the span.
tools::Outcome joinVideo(const CaptureOptions& options, bool withSoundtrack) {
    std::string error;
    const std::optional<FolderManifest> frames = readFolderManifest(options.frames, error);
    if (!frames) return tools::refused(error);  // checkFolderGrid has found it
    if (std::string odd = oddSizeRefusal(options.frames, frames->width, frames->height); !odd.empty()) {
        return tools::refused(odd);
    }
    JoinRequest request{options.segments, options.schedule, options.segmentFrames, *frames, options.out,
                        options.container, std::nullopt};
    if (withSoundtrack) request.soundtrack = options.soundtrack;
    const Clock::time_point start = Clock::now();
    const SegmentVerdict joined = joinSegments(request);
    if (joined.status != kExitDone) return tools::failed(joined.status, joined.line);
    if (options.quiet) return tools::done();
    return tools::done(formatted("%zu segments (%lld frames) joined into %s in %.1f s%s",
                                 segmentsOf(options.schedule, options.segmentFrames).size(),
                                 static_cast<long long>(options.schedule.count), options.out.c_str(),
                                 secondsSince(start),
                                 !withSoundtrack      ? ""
                                 : joined.soundCopied ? ", the sound as a shard encoded it"
                                                      : ", the sound encoded here"));
}

}  // namespace

tools::Outcome captureVideo(const CaptureOptions& options, const CaptureRenderer& renderer, bool withSoundtrack) {
    // ffmpeg reads the soundtrack as the frames come: one cut short or replaced meanwhile gives a video whose sound
    // stops or differs, which is said at the end.
    const std::optional<FileState> soundtrackAtStart =
        withSoundtrack ? fileState(options.soundtrack) : std::optional<FileState>{};
    VideoPipe video;
    if (tools::Outcome start = startVideoOf(options, options.width, options.height, withSoundtrack, video);
        start.status != kExitDone) {
        return start;
    }
    std::string error;
    SpanResult result = runSpan(options, renderer, [&](const PixelsRGBA8& picture, std::int64_t, std::string& why) {
        if (sendFrame(video, picture)) return true;
        why = "ffmpeg stopped taking frames";
        return false;
    });
    // A frame cut short by an interruption (ffmpeg took nothing more) is the interruption's, not a failed write.
    if (result.status == kExitWriteFailed && interruptingSignal() != 0) {
        abandonVideo(video);  // ffmpeg is ended when it does not end by itself
        return tools::failed(kExitSignalBase + interruptingSignal(),
                             "interrupted while ffmpeg took no frames; " + options.out + " was not written");
    }
    if (result.written == 0) {
        const std::string why = abandonVideo(video);
        if (result.status > kExitSignalBase) {
            return tools::failed(result.status, "interrupted before the first frame; nothing was written");
        }
        return tools::failed(result.status, result.error + (why.empty() ? "" : ": ") + why + "; " + options.out +
                                                " was not written");
    }
    // An interrupted run keeps the frames it made: ffmpeg finishes them into a whole video, its sound cut to them.
    std::optional<double> cutAt;
    if (result.written < options.schedule.count) cutAt = static_cast<double>(result.written) / options.schedule.fps;
    if (!finishVideo(video, error, cutAt)) return tools::failed(kExitWriteFailed, error);
    tools::Outcome outcome = tools::done(result.summary);
    if (withSoundtrack && fileState(options.soundtrack) != soundtrackAtStart) {
        outcome.warnings.push_back("warning: " + options.soundtrack +
                                   " changed while the video was made: its sound may stop early or differ; make it "
                                   "again");
    }
    if (result.status == kExitWriteFailed) {
        outcome.status = kExitWriteFailed;
        outcome.line = result.error;
    }
    if (result.status > kExitSignalBase) {
        outcome.status = result.status;
        outcome.line = formatted("interrupted; %s holds %lld frames from %s s; %s and a new --out",
                                 options.out.c_str(), static_cast<long long>(result.written),
                                 shortestDecimal(options.schedule.from).c_str(),
                                 resumeHint(options, result.next).c_str());
    }
    return outcome;
}

std::string checkAssembly(const CaptureOptions& options, FrameFolderCheck& check) {
    if (std::string wrongGrid = checkFolderGrid(options.frames, options.schedule); !wrongGrid.empty()) {
        return wrongGrid;
    }
    // Segments are joined without their frames; each is checked against its record as it is joined.
    if (!options.segments.empty()) return "";
    check = checkFrameFolder(options.frames, options.schedule);
    if (!check.error.empty()) return check.error;
    return oddSizeRefusal(options.frames, check.size->width, check.size->height);
}

tools::Outcome assembleVideo(const CaptureOptions& options, bool withSoundtrack) {
    FrameFolderCheck check;
    if (const std::string refusal = checkAssembly(options, check); !refusal.empty()) return tools::refused(refusal);
    if (!options.segments.empty()) return joinVideo(options, withSoundtrack);
    VideoPipe video;
    if (tools::Outcome start = startVideoOf(options, check.size->width, check.size->height, withSoundtrack, video);
        start.status != kExitDone) {
        return start;
    }
    const Clock::time_point start = Clock::now();
    ProgressLine progress(options.schedule.count, options.quiet);
    for (std::int64_t n = 0; n < options.schedule.count; ++n) {
        const std::string path = framePath(options.frames, options.schedule, n);
        const std::optional<PixelsRGBA8> picture = tools::readPng(path);
        const bool sent = picture && picture->width == check.size->width &&
                          picture->height == check.size->height && sendFrame(video, *picture);
        if (!sent || interruptingSignal() != 0) {
            progress.finish();
            const std::string why = abandonVideo(video);
            if (interruptingSignal() != 0) {
                return tools::failed(kExitSignalBase + interruptingSignal(),
                                     "interrupted; " + options.out + " was not written");
            }
            if (picture) {
                return tools::failed(kExitWriteFailed, "ffmpeg stopped taking frames" + (why.empty() ? "" : ": " + why) +
                                                           "; " + options.out + " was not written");
            }
            return tools::refused(path + " does not decode as a PNG of the other frames' size");
        }
        progress.update(n + 1);
    }
    progress.finish();
    std::string error;
    if (!finishVideo(video, error)) return tools::failed(kExitWriteFailed, error);
    if (options.quiet) return tools::done();
    const double total = secondsSince(start);
    return tools::done(formatted("%lld frames assembled into %s in %.1f s (%.1f ms a frame)",
                                 static_cast<long long>(options.schedule.count), options.out.c_str(), total,
                                 1000.0 * total / static_cast<double>(options.schedule.count)));
}

}  // namespace orvanth::capture

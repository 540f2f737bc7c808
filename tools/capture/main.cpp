// orvanth-capture: renders the demo offscreen at exact times, to a still, a numbered PNG sequence or a video with
// the soundtrack; --bench measures instead. `orvanth-capture --help` lists the options and exit statuses.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/capture/capture_bench.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/frame_folder.h"
#include "tools/capture/interruption.h"
#include "tools/capture/program_identity.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/capture/video_segments.h"
#include "tools/common/atomic_file.h"
#include "tools/common/child_process.h"
#include "tools/common/data_file.h"
#include "tools/common/offscreen_context.h"
#include "tools/common/strip_problem.h"

namespace {

using namespace orvanth::capture;
namespace fs = std::filesystem;

int fail(int status, const std::string& line) {
    std::fprintf(stderr, "orvanth-capture: %s\n", line.c_str());
    return status;
}

void warn(const std::string& line) { std::fprintf(stderr, "orvanth-capture: %s\n", line.c_str()); }

// The output folder exists (a sequence's is made, unless only checking) and takes files, and the output file is
// not a folder. "" when so; otherwise why not.
std::string checkOutput(const CaptureOptions& options) {
    std::string folder;
    std::error_code ec;
    if (options.mode == Mode::Sequence) {
        folder = options.out;
        if (options.checkOnly) {
            // Nothing is made: the nearest folder that is there must take the new ones.
            fs::path existing = fs::absolute(folder, ec);
            while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
            if (!fs::is_directory(existing, ec)) return "cannot make the output folder " + folder + ": " +
                                                          existing.string() + " is not a folder";
            folder = existing.string();
        } else {
            fs::create_directories(folder, ec);
            if (ec) return "cannot make the output folder " + folder + ": " + ec.message();
        }
    } else {
        if (fs::is_directory(options.out, ec)) return "--out " + options.out + " is a folder, not a file";
        folder = fs::path(options.out).parent_path().string();
        if (!folder.empty() && !fs::is_directory(folder)) return "the output folder " + folder + " is not a folder that exists";
    }
    std::string error;
    return orvanth::tools::folderIsWritable(folder, error) ? "" : error;
}

// A shard's segments folder: made (unless only checking) and writable, and holding no segment of the span made
// from other frames or with other settings. "" when so; otherwise why not.
std::string checkSegmentsFolder(const CaptureOptions& options, const FolderManifest& frames) {
    std::error_code ec;
    std::string folder = options.segments;
    if (options.checkOnly) {
        fs::path existing = fs::absolute(folder, ec);
        while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
        if (!fs::is_directory(existing, ec)) {
            return "cannot make the segments folder " + folder + ": " + existing.string() + " is not a folder";
        }
        folder = existing.string();
    } else {
        fs::create_directories(folder, ec);
        if (ec) return "cannot make the segments folder " + folder + ": " + ec.message();
    }
    std::string error;
    if (!orvanth::tools::folderIsWritable(folder, error)) return error;
    if (!fs::is_directory(options.segments, ec)) return "";
    return foreignSegmentIn(options.segments, options.schedule, options.segmentFrames, frames);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args, soundtrackSeconds);
    if (parsed.help) {
        std::fputs(helpText().c_str(), stdout);
        return kExitDone;
    }
    if (!parsed.options) return fail(kExitBadInput, parsed.error);
    const CaptureOptions& options = *parsed.options;

    // Everything that can be checked without the GL comes first, so a bad command fails at once; --check stops
    // after these.
    const bool video = options.mode == Mode::Video || options.mode == Mode::Assemble;
    if (options.mode == Mode::Assemble && !fs::is_directory(options.frames)) {
        return fail(kExitBadInput, "the frames folder " + options.frames + " is not a folder that exists");
    }
    if (options.mode == Mode::Assemble && !options.segments.empty() && !fs::is_directory(options.segments)) {
        return fail(kExitBadInput, "the segments folder " + options.segments + " is not a folder that exists");
    }
    if (video && !orvanth::tools::isOnPath("ffmpeg")) {
        return fail(kExitBadInput, "ffmpeg is needed for a video (sudo apt-get install ffmpeg)");
    }
    if (const std::string problem = orvanth::tools::stripFileProblem(options.strip);
        options.stripNamed && !problem.empty()) {
        return fail(kExitBadInput, problem);
    }
    // A soundtrack is judged as the demo judges it: one asked for by name must be one the demo would play; without
    // a playable default one, a video has no sound (said once the output has passed its check).
    bool withSoundtrack = video;
    std::string noSound;
    if (options.soundtrackNamed || withSoundtrack) {
        if (const std::string problem = soundtrackProblem(options.soundtrack); !problem.empty()) {
            if (options.soundtrackNamed) return fail(kExitBadInput, problem);
            noSound = orvanth::tools::dataFileProblem(options.soundtrack).empty()
                          ? problem + ": the video has no sound (--soundtrack FILE)"
                          : "no readable " + options.soundtrack +
                                " in the working folder: the video has no sound (--soundtrack FILE)";
            withSoundtrack = false;
        }
    }
    // The output is checked last of these: a sequence's folder is made here.
    if (options.mode != Mode::Bench) {
        if (const std::string error = checkOutput(options); !error.empty()) return fail(kExitBadInput, error);
    }
    if (!noSound.empty()) warn(noSound);
    // A frame folder says what its frames are; frames of another rate, grid, size, picture, program or strip
    // would make a wrong video, so such a folder is refused. The manifest is written before the first frame.
    if (options.mode == Mode::Sequence) {
        const FolderManifest manifest =
            manifestFor(options.schedule, options.width, options.height, options.scene, programIdentity(),
                        fileIdentity(options.strip));
        if (const std::string refused = claimFrameFolder(options.out, manifest, !options.checkOnly); !refused.empty()) {
            return fail(kExitBadInput, refused);
        }
        if (!options.segments.empty()) {
            if (!orvanth::tools::isOnPath("ffmpeg")) {
                return fail(kExitBadInput, "ffmpeg is needed for video segments (sudo apt-get install ffmpeg)");
            }
            if (const std::string refused = checkSegmentsFolder(options, manifest); !refused.empty()) {
                return fail(kExitBadInput, refused);
            }
        }
    }
    if (options.checkOnly) return kExitDone;

    if (options.mode == Mode::Assemble) {
        watchForInterruption();
        return assembleVideo(options, withSoundtrack);
    }

    std::string error;
    const auto context = orvanth::tools::createOffscreenContext(error);
    if (!context) return fail(kExitNoGl, error);
    if (const std::string tooLarge = checkOutputSize(options.width, options.height, queryGlSizeLimits());
        !tooLarge.empty()) {
        return fail(kExitBadInput, tooLarge);
    }
    const auto renderer = makeCaptureRenderer(options.width, options.height, options.strip, options.scene, error);
    if (!renderer) return fail(kExitNoGl, error);
    // A strip asked for by name must be used; the default one may be missing or unusable: the greetings stay blank.
    const orvanth::StripLoad strip = renderer->pipeline->strip;
    if (const std::string problem = orvanth::tools::stripProblem(strip, options.strip); !problem.empty()) {
        if (options.stripNamed) return fail(kExitBadInput, problem);
        if (strip == orvanth::StripLoad::Unreadable) {
            warn("no readable \"" + options.strip + "\" in the working folder: the greetings stay blank (--strip FILE)");
        } else {
            warn(problem + ": the greetings stay blank (--strip FILE)");
        }
    }

    watchForInterruption();
    switch (options.mode) {
        case Mode::Still: return captureStill(options, *renderer);
        case Mode::Sequence: return captureSequence(options, *renderer);
        case Mode::Video: return captureVideo(options, *renderer, withSoundtrack);
        case Mode::Bench: return runBench(options, *renderer);
        case Mode::Assemble: break;
    }
    return kExitDone;
}

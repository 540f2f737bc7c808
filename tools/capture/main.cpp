// orvanth-capture: renders the demo offscreen at exact times, to a still, a numbered PNG sequence or a video with
// the soundtrack; --bench measures instead. `orvanth-capture --help` lists the options and exit statuses.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/capture/atomic_file.h"
#include "tools/capture/capture_bench.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/interruption.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/common/child_process.h"
#include "tools/common/offscreen_context.h"

namespace {

using namespace orvanth::capture;
namespace fs = std::filesystem;

int fail(int status, const std::string& line) {
    std::fprintf(stderr, "orvanth-capture: %s\n", line.c_str());
    return status;
}

void warn(const std::string& line) { std::fprintf(stderr, "orvanth-capture: %s\n", line.c_str()); }

bool readable(const std::string& file) { return access(file.c_str(), R_OK) == 0 && !fs::is_directory(file); }

// The output folder exists (a sequence's is made) and takes files. "" when it does; otherwise why not.
std::string checkOutput(const CaptureOptions& options) {
    std::string folder;
    if (options.mode == Mode::Sequence) {
        folder = options.out;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return "cannot make the output folder " + folder + ": " + ec.message();
    } else {
        folder = fs::path(options.out).parent_path().string();
        if (!folder.empty() && !fs::is_directory(folder)) return "the output folder " + folder + " is not a folder that exists";
    }
    std::string error;
    return folderIsWritable(folder, error) ? "" : error;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(args, soundtrackSeconds);
    if (parsed.help) {
        std::fputs(usageText(), stdout);
        return kExitDone;
    }
    if (!parsed.options) return fail(kExitBadInput, parsed.error);
    const CaptureOptions& options = *parsed.options;

    // Everything that can be checked without the GL comes first, so a bad command fails at once.
    if (options.mode != Mode::Bench) {
        if (const std::string error = checkOutput(options); !error.empty()) return fail(kExitBadInput, error);
    }
    const bool video = options.mode == Mode::Video || options.mode == Mode::Assemble;
    if (options.mode == Mode::Assemble && !fs::is_directory(options.frames)) {
        return fail(kExitBadInput, "the frames folder " + options.frames + " is not a folder that exists");
    }
    if (video && !orvanth::tools::isOnPath("ffmpeg")) {
        return fail(kExitBadInput, "ffmpeg is needed for a video (sudo apt-get install ffmpeg)");
    }
    if (options.stripNamed && !readable(options.strip)) {
        return fail(kExitBadInput, "cannot read the strip " + options.strip);
    }
    // A soundtrack is judged as the demo judges it: one asked for by name must be one the demo would play; without
    // a playable default one, a video has no sound.
    bool withSoundtrack = video;
    if (options.soundtrackNamed || withSoundtrack) {
        if (const std::string problem = soundtrackProblem(options.soundtrack); !problem.empty()) {
            if (options.soundtrackNamed) return fail(kExitBadInput, problem);
            if (!readable(options.soundtrack)) {
                warn("no " + options.soundtrack + " in the working folder: the video has no sound (--soundtrack FILE)");
            } else {
                warn(problem + ": the video has no sound (--soundtrack FILE)");
            }
            withSoundtrack = false;
        }
    }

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
    if (const std::string problem = stripProblem(strip, options.strip); !problem.empty()) {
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

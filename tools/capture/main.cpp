// orvanth-capture: renders the demo offscreen at exact times, to a still, a numbered PNG sequence or a video with
// the soundtrack; --bench measures instead. `orvanth-capture --help` lists the options and exit statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "tools/capture/video_pipe.h"
#include "tools/capture/video_segments.h"
#include "tools/common/atomic_file.h"
#include "tools/common/child_process.h"
#include "tools/common/data_file.h"
#include "tools/common/offscreen_context.h"
#include "tools/common/strip_problem.h"
#include "tools/common/tool_report.h"

namespace {

using namespace orvanth::capture;
using orvanth::tools::Outcome;
using orvanth::tools::refused;
namespace fs = std::filesystem;
namespace tools = orvanth::tools;

constexpr tools::DataFileRole kStrip{"the strip", "--strip", "the greetings stay blank"};
constexpr tools::DataFileRole kSoundtrack{"the soundtrack", "--soundtrack", "the video has no sound"};

// Why a sequence's folder cannot be made or written in, the same whether it is made now or only checked: the
// nearest part of it that is there must be a folder this run may make folders in. "" when it can.
std::string sequenceFolderProblem(const std::string& folder, bool make, const std::string& role = "output folder") {
    const std::string cannot = "cannot make the " + role + " " + folder + ": ";
    fs::path existing = folder;
    while (true) {
        const std::string problem = tools::folderProblem(existing.empty() ? "." : existing.string());
        if (problem.empty()) break;
        const fs::path parent = existing.has_relative_path() && existing.filename().empty()
                                    ? existing.parent_path().parent_path()
                                    : existing.parent_path();
        // Nothing above it to make it in (the working folder itself has gone): said as it is.
        if (problem != "it is not there" || parent == existing) {
            return cannot + (problem == "it is not a folder" ? existing.string() + " is not a folder" : problem);
        }
        existing = parent;
    }
    const std::string there = existing.empty() ? "." : existing.string();
    if (fs::path(there) != fs::path(folder) && access(there.c_str(), W_OK | X_OK) != 0) {
        return cannot + std::strerror(errno);
    }
    if (make) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return cannot + ec.message();
    }
    std::string error;
    if (fs::path(there) == fs::path(folder) || make) {
        if (!tools::folderIsWritable(folder, error)) return error;
    }
    return "";
}

// The output can be written: a sequence's folder (made, unless only checking), or a still's or a video's file
// through its temporary, as a run writes it. "" when so; otherwise why not.
std::string outputProblem(const CaptureOptions& options) {
    if (options.mode == Mode::Sequence) return sequenceFolderProblem(options.out, !options.checkOnly);
    return tools::fileOutputProblem(options.out);
}

// A shard's segments folder: made (unless only checking) and writable, and holding no segment of the span made
// from other frames or with other settings. "" when so; otherwise why not.
std::string checkSegmentsFolder(const CaptureOptions& options, const FolderManifest& frames) {
    if (std::string problem = sequenceFolderProblem(options.segments, !options.checkOnly, "segments folder");
        !problem.empty()) {
        return problem;
    }
    std::error_code ec;
    if (!fs::is_directory(options.segments, ec)) return "";
    return foreignSegmentIn(options.segments, options.schedule, options.segmentFrames, frames);
}

// Everything that can be checked without the GL, in the order a run meets it, so a bad command fails at once and
// --check gives the same line and status a run would. `withSoundtrack` says whether a video gets its sound.
Outcome checkWithoutGl(const CaptureOptions& options, bool& withSoundtrack, std::vector<std::string>& warnings) {
    const bool video = options.mode == Mode::Video || options.mode == Mode::Assemble;
    if (options.mode == Mode::Assemble) {
        if (const std::string problem = tools::folderProblem(options.frames); !problem.empty()) {
            return refused("cannot use the frames folder " + options.frames + ": " + problem);
        }
    }
    if (options.mode == Mode::Assemble && !options.segments.empty()) {
        if (const std::string problem = tools::folderProblem(options.segments); !problem.empty()) {
            return refused("cannot use the segments folder " + options.segments + ": " + problem);
        }
    }
    if (video && !tools::isOnPath("ffmpeg")) return refused(kFfmpegNeeded);
    if (options.stripNamed) {
        const tools::DataFileJudgement strip =
            tools::judgeDataFile(kStrip, options.strip, true, tools::dataFileProblem(options.strip));
        if (strip.use == tools::DataFileUse::Refuse) return refused(strip.line);
    }
    // A soundtrack is judged as the demo judges it: one asked for by name must be one the demo would play; without
    // a playable default one, a video has no sound (said once the output has passed its check).
    withSoundtrack = video;
    std::string noSound;
    if (options.soundtrackNamed || video) {
        const tools::DataFileJudgement sound = tools::judgeDataFile(
            kSoundtrack, options.soundtrack, options.soundtrackNamed, tools::soundtrackProblem(options.soundtrack));
        if (sound.use == tools::DataFileUse::Refuse) return refused(sound.line);
        if (sound.use == tools::DataFileUse::Warn) {
            noSound = sound.line;
            withSoundtrack = false;
        }
    }
    if (options.mode != Mode::Bench) {
        if (const std::string problem = outputProblem(options); !problem.empty()) return refused(problem);
    }
    if (!noSound.empty()) warnings.push_back(noSound);
    // A frame folder says what its frames are; frames of another rate, grid, size, picture, program or strip
    // would make a wrong video, so such a folder is refused. The manifest is written before the first frame.
    if (options.mode == Mode::Sequence) {
        const FolderManifest manifest =
            manifestFor(options.schedule, options.width, options.height, options.scene, programIdentity(),
                        fileIdentity(options.strip));
        if (const std::string refusal = claimFrameFolder(options.out, manifest, !options.checkOnly); !refusal.empty()) {
            return refused(refusal);
        }
        if (!options.segments.empty()) {
            if (!tools::isOnPath("ffmpeg")) return refused(kFfmpegNeeded);
            if (const std::string refusal = checkSegmentsFolder(options, manifest); !refusal.empty()) {
                return refused(refusal);
            }
        }
    }
    if (options.mode == Mode::Assemble) {
        FrameFolderCheck check;
        if (const std::string refusal = checkAssembly(options, check); !refusal.empty()) return refused(refusal);
    }
    return tools::done();
}

Outcome capture(const std::vector<std::string_view>& args, const tools::ToolVoice& voice) {
    const ParsedCommandLine parsed = parseCommandLine(args, soundtrackSeconds);
    if (parsed.help) {
        std::fputs(helpText().c_str(), stdout);
        return tools::done();
    }
    if (!parsed.options) return refused(parsed.error);
    const CaptureOptions& options = *parsed.options;

    bool withSoundtrack = false;
    std::vector<std::string> warnings;
    if (Outcome checked = checkWithoutGl(options, withSoundtrack, warnings); checked.status != kExitDone) {
        return checked;
    }
    for (const std::string& warning : warnings) voice.warn(warning);
    if (options.checkOnly) return tools::done();

    if (options.mode == Mode::Assemble) {
        watchForInterruption();
        return assembleVideo(options, withSoundtrack);
    }

    std::string error;
    const auto context = tools::createOffscreenContext(error);
    if (!context) return tools::failed(kExitNoGl, error);
    if (const std::string tooLarge = checkOutputSize(options.width, options.height, queryGlSizeLimits());
        !tooLarge.empty()) {
        return refused(tooLarge);
    }
    const auto renderer = makeCaptureRenderer(options.width, options.height, options.strip, options.scene, error);
    if (!renderer) return tools::failed(kExitNoGl, error);
    for (const std::string& report : renderer->pipeline->buildReports) voice.warn(report);
    // A strip asked for by name must be used; the default one may be missing or unusable: the greetings stay blank.
    const orvanth::StripLoad strip = renderer->pipeline->strip;
    const tools::DataFileJudgement judged =
        tools::judgeDataFile(kStrip, options.strip, options.stripNamed, tools::stripProblem(options.strip, strip));
    if (judged.use == tools::DataFileUse::Refuse) return refused(judged.line);
    if (judged.use == tools::DataFileUse::Warn) voice.warn(judged.line);

    watchForInterruption();
    switch (options.mode) {
        case Mode::Still: return captureStill(options, *renderer);
        case Mode::Sequence: return captureSequence(options, *renderer);
        case Mode::Video: return captureVideo(options, *renderer, withSoundtrack);
        case Mode::Bench: return {runBench(options, *renderer), {}, {}};
        case Mode::Assemble: break;
    }
    return tools::done();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return tools::runTool("orvanth-capture", [&](const tools::ToolVoice& voice) { return capture(args, voice); });
}

#include "tools/capture/capture_options.h"

#include <algorithm>
#include <cctype>

#include "render/strip_loader.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/command_line.h"

namespace orvanth::capture {

namespace {

using tools::quoted;
using tools::rangeText;

// A span starts where demo time does, unless --from says otherwise.
constexpr double kSpanStart = static_cast<double>(kTimeRange.low);

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Without this the comparison would start before the text's first character.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          // The casts matter because tolower is undefined for a negative char.
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

// What the command line said, before the rules that tie options together are applied.
struct Given {
    std::optional<double> at, from, to;
    int fps = kDefaultFps;
    std::optional<int> bench;
    std::optional<tools::PictureSize> size;
    std::optional<Shard> shard;
    std::optional<std::string> out, strip, soundtrack, assemble, segments;
    std::optional<int> segmentFrames;
    bool scene = false;
    bool quiet = false;
    bool check = false;
    bool json = false;
};

// "K/N" with 0 <= K < N, N in kShardCountRange.
std::optional<Shard> parseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto index = tools::parseWhole(text.substr(0, slash));
    const auto count = tools::parseWhole(text.substr(slash + 1));
    // Both numbers must have parsed before either is dereferenced, so the order of these tests
    // matters. K counts from 0: with N = 4 the last shard is 3/4, and 4/4 is refused.
    if (!index || !count || !kShardCountRange.holds(*count) || *index < 0 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

// CLI11 takes an empty string from a check as success and anything else as the error message. The
// range text is captured by value because the validator outlives this call, and it also serves as
// the validator's description.
CLI::Validator shardIn() {
    const std::string wanted = "0 <= K < N <= " + std::to_string(kShardCountRange.high);
    return CLI::Validator(
        [wanted](std::string& text) -> std::string {
            if (parseShard(text)) return {};
            return tools::quoted(text) + " is not K/N, whole numbers with " + wanted + " (such as 0/4)";
        },
        wanted);
}

// Every option, once: its name, what it takes and the checks of its value, and the rules between options that
// CLI11 can state (one excludes another, one needs another). The rest are settle()'s.
void declareOptions(CLI::App& app, Given& given) {
    tools::setUpCommandLine(app, "");
    const auto seconds = tools::secondsIn(static_cast<double>(kTimeRange.low), static_cast<double>(kTimeRange.high));

    CLI::Option* out = app.add_option("--out", given.out,
                                      "what to make, by its name: a .png file, a folder ending in '/', a .mp4 or .mkv "
                                      "file")
                           ->type_name("FILE|DIR/")
                           ->check(tools::notEmpty());
    CLI::Option* at = app.add_option("--at", given.at, "the demo time of a still, in seconds")
                          ->type_name("T")
                          ->transform(seconds);
    CLI::Option* from = app.add_option("--from", given.from, "the span's start, in seconds")
                            ->type_name("A")
                            ->transform(seconds)
                            ->default_str(shortestDecimal(kSpanStart));
    CLI::Option* to = app.add_option("--to", given.to,
                                     "the span's end, in seconds (default: where the demo ends, with the soundtrack;\n"
                                     "at " + shortestDecimal(kScriptEnd) +
                                         ", the script's end, when the soundtrack cannot be read)")
                          ->type_name("B")
                          ->transform(seconds);
    app.add_option("--fps", given.fps,
                   "frames a second: frame n is due at A + n / F and shows what the demo shows at the\n"
                   "millisecond tick at or before that")
        ->type_name("F")
        ->transform(tools::wholeNumberIn(kFpsRange))
        ->capture_default_str();
    CLI::Option* shard = app.add_option_function<std::string>(
                                "--shard", [&given](const std::string& text) { given.shard = parseShard(text); },
                                "of the span's frames only those whose number is K modulo N, skipping frames already\n"
                                "in the folder: N machines with K = 0 .. N-1 share one folder")
                             ->type_name("K/N")
                             ->check(shardIn());
    CLI::Option* assemble = app.add_option("--assemble", given.assemble,
                                           "make the video from the span's frames in DIR/ (all must be there), with "
                                           "the\nsoundtrack of the same span; draws nothing and needs no GL")
                                ->type_name("DIR/")
                                ->check(tools::notEmpty());
    CLI::Option* segments =
        app.add_option("--segments", given.segments,
                       "with " + shard->get_name() + ": take whole runs of frames and encode each into a video "
                       "segment in DIR/;\nwith " + assemble->get_name() + ": join the segments in DIR/ (all must "
                       "be there)")
            ->type_name("DIR/")
            ->check(tools::notEmpty());
    app.add_option("--segment-frames", given.segmentFrames,
                   "the frames of one segment (default: " + std::to_string(kDefaultSegmentSeconds) +
                       " s of them at the span's fps)")
        ->type_name("F")
        ->transform(tools::wholeNumberIn(kSegmentFrameRange));
    CLI::Option* bench = app.add_option("--bench", given.bench,
                                        "time N frames (at one time, or spread over the span) and print the figures; "
                                        "writes\nnothing")
                             ->type_name("N")
                             ->transform(tools::wholeNumberIn(kBenchFrameRange));
    app.add_flag("--json", given.json,
                 "the bench's figures as one JSON object on standard output, for scripts (fields in the README)")
        ->needs(bench);
    CLI::Option* size = app.add_option_function<std::string>(
                               "--size",
                               [&given](const std::string& text) { given.size = tools::pictureSizeOf(text); },
                               "the output size in pixels")
                            ->type_name("WxH")
                            ->check(tools::pictureSizeIn(kSides))
                            ->default_str(tools::sizeText(kDefaultWidth, kDefaultHeight));
    CLI::Option* scene = app.add_flag("--scene", given.scene, "write the scene pass instead of the final picture");
    CLI::Option* strip = app.add_option("--strip", given.strip, "the greetings strip")
                             ->type_name("FILE")
                             ->check(tools::notEmpty())
                             ->default_str(kShoutOutStripFile);
    app.add_option("--soundtrack", given.soundtrack,
                   "the soundtrack: a video carries it, and its end ends the default span")
        ->type_name("FILE")
        ->check(tools::notEmpty())
        ->default_str(kSoundtrackFile);
    app.add_flag("--quiet", given.quiet, "no progress line and no summary");
    CLI::Option* check = app.add_flag("--check", given.check,
                                      "only check the command, the files and the output as far as they can be "
                                      "without\nthe GL, then stop: status " +
                                          std::to_string(kExitDone) +
                                          ", or the line and status a run would give; writes nothing");

    at->excludes(from)->excludes(to)->excludes(shard);
    bench->excludes(out)->excludes(shard);
    for (CLI::Option* drawing : {at, size, strip, scene, bench, shard}) assemble->excludes(drawing);
    assemble->needs(out);
    segments->excludes(at)->excludes(bench);

    const auto name = [](const CLI::Option* option) { return option->get_name(); };
    app.description(
        "The demo drawn offscreen at exact times. What " + name(out) + " names decides what is made:\n" +
        "  " + name(at) + " T " + name(out) + " FILE.png\n" +
        "      one still at demo time T, as the demo shows it at the millisecond tick at or before T\n" +
        "  [" + name(from) + " A] [" + name(to) + " B] " + name(out) + " DIR/\n" +
        "      one PNG per frame of [A, B), named " + frameFileName(0) + ", " + frameFileName(1) + ", ..., and " +
        "DIR's " + kFolderManifest + "\n" +
        "      (rate, grid, size, build): a run whose frames would differ refuses the folder\n" +
        "  [" + name(from) + " A] [" + name(to) + " B] " + name(out) + " FILE.mp4|FILE.mkv\n" +
        "      a video of [A, B) through ffmpeg, with the soundtrack of the same span\n" +
        "  " + name(shard) + " K/N ... " + name(out) + " DIR/\n" +
        "      N machines with K = 0 .. N-1 share the frames of one folder; with " + name(segments) +
        " SEGS/, each\n      also encodes its own runs of frames into video segments there\n" +
        "  " + name(assemble) + " DIR/ ... " + name(out) + " FILE.mp4|FILE.mkv\n" +
        "      a video of frames already made, or with " + name(segments) + " SEGS/ of their segments, joined\n" +
        "  " + name(bench) + " N [" + name(at) + " T | " + name(from) + " A " + name(to) + " B]\n" +
        "      timings only, and what a whole capture would cost; " + name(check) + " checks without drawing");
    app.footer(tools::exitStatusText({kExitDone, kExitNoGl, kExitBadInput, kExitWriteFailed, tools::kExitFault,
                                      kExitSignalBase}));
}

// A video container named by the file's ending, if it names one.
std::optional<Container> videoContainerFor(std::string_view out) {
    if (endsWithIgnoringCase(out, ".mp4")) return Container::Mp4;
    if (endsWithIgnoringCase(out, ".mkv")) return Container::Matroska;
    return std::nullopt;
}

// Each rule below sets what it decides in `options`, or says why the command line is refused (false, `error`).

// The span (from the soundtrack's length when --to is not given and a span is made).
bool settleSchedule(const Given& given, const SoundtrackLength& soundtrackLength, CaptureOptions& options,
                    std::string& error) {
    // With --at there is no span to check, yet a schedule is still made: a bench at one time
    // prints its estimate for the whole script from it.
    const bool needsSpan = !given.at;
    const double from = given.from.value_or(kSpanStart);
    double to = kScriptEnd;
    // An explicit --to wins, and the soundtrack is asked for its length only if that decides the
    // end. The path is read from options.soundtrack, so settle must have set it before this call.
    // If no function was passed, or it finds no length, the script's end stands.
    if (given.to) {
        to = *given.to;
    } else if (needsSpan && soundtrackLength) {
        to = soundtrackLength(options.soundtrack).value_or(kScriptEnd);
    }
    options.schedule = makeSchedule(from, to, given.fps);
    if (!needsSpan) return true;
    const std::string span = "the span " + shortestDecimal(from) + " to " + shortestDecimal(to);
    // Equal ends are refused as well as reversed ones, so --from 10 --to 10 fails. The negated
    // form would also refuse a NaN.
    if (!(to > from)) {
        // When --to was not given, the user never typed the end being complained about, so the
        // message says where it lies.
        error = span + " is empty or reversed: --to must come after --from" +
                (given.to ? "" : " (the demo ends at " + shortestDecimal(to) + " s)");
        return false;
    }
    // The number of frames is known only once the span and the rate are put together, so no single
    // option's check can hold this limit.
    if (!kFrameCountRange.holds(options.schedule.count)) {
        error = span + " at " + std::to_string(given.fps) + " fps makes " + std::to_string(options.schedule.count) +
                " frames; " + rangeText(kFrameCountRange) + " can be made";
        return false;
    }
    return true;
}

// The frames are read from the --assemble folder, while --out names the video, so only a video
// ending is accepted here.
bool settleAssemble(const Given& given, CaptureOptions& options, std::string& error) {
    options.mode = Mode::Assemble;
    options.frames = *given.assemble;
    options.out = given.out.value_or("");
    const auto container = videoContainerFor(options.out);
    if (!container) {
        error = "--assemble makes a video: give --out FILE.mp4 or FILE.mkv";
        return false;
    }
    options.container = *container;
    return true;
}

// This cannot fail, as the option checks and the span rules have already run. The 0.0 is only a
// filler when no --at was given: benchAtOneTime must be tested before options.at is used.
void settleBench(const Given& given, CaptureOptions& options) {
    options.mode = Mode::Bench;
    options.benchFrames = *given.bench;
    options.benchJson = given.json;
    options.benchAtOneTime = given.at.has_value();
    options.at = given.at.value_or(0.0);
}

// What --out names decides the mode: a still, a sequence or a video.
bool settleOutput(const Given& given, CaptureOptions& options, std::string& error) {
    if (!given.out) {
        error = "nothing to do: give --out (a .png file, a folder ending in '/', or a .mp4/.mkv file) or --bench N";
        return false;
    }
    options.out = *given.out;
    // A view into options.out, which must not be reassigned while the view is in use.
    const std::string_view out = options.out;
    // The ending alone decides, without a look at the disk: "shots/" is a folder, "shots" is
    // refused and "shots.MP4" is a video.
    if (out.ends_with('/')) {
        options.mode = Mode::Sequence;
    } else if (endsWithIgnoringCase(out, ".png")) {
        options.mode = Mode::Still;
    } else if (const auto container = videoContainerFor(out)) {
        options.mode = Mode::Video;
        options.container = *container;
    } else {
        error = "--out " + quoted(out) + " is none of: a .png file, a folder ending in '/', a .mp4 or .mkv file";
        return false;
    }

    // A still needs a time and the other modes cannot use one. Both mismatches are reported, so
    // that a given --at is not silently ignored.
    if (options.mode == Mode::Still) {
        if (!given.at) {
            error = "a .png file holds one still: give --at T (or --out DIR/ for a sequence)";
            return false;
        }
        options.at = *given.at;
    } else if (given.at) {
        error = "--at makes one still: give --out FILE.png";
        return false;
    }
    // In practice this catches a video. A .png name with --shard has already failed above for want
    // of --at, which --shard excludes.
    if (options.shard && options.mode != Mode::Sequence) {
        error = "a shard's frames go into a folder that all shards share: give --out DIR/";
        return false;
    }
    // This reads the size that settle has already taken from --size. 1281x720 is refused for a
    // video but passes this step for a still or a folder.
    if (options.mode == Mode::Video && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "a video needs an even width and height, not " + tools::sizeText(options.width, options.height);
        return false;
    }
    return true;
}

// The rules between options that CLI11 cannot state, in the order their errors are reported; `error` says the
// first one broken.
std::optional<CaptureOptions> settle(const Given& given, const SoundtrackLength& soundtrackLength,
                                     std::string& error) {
    CaptureOptions options;
    options.scene = given.scene;
    options.quiet = given.quiet;
    options.checkOnly = given.check;
    options.strip = given.strip.value_or(kShoutOutStripFile);
    options.stripNamed = given.strip.has_value();
    options.soundtrack = given.soundtrack.value_or(kSoundtrackFile);
    options.soundtrackNamed = given.soundtrack.has_value();
    options.shard = given.shard;
    if (given.size) {
        options.width = given.size->width;
        options.height = given.size->height;
    }

    if (!settleSchedule(given, soundtrackLength, options, error)) return std::nullopt;
    if (given.segmentFrames && !given.segments && !given.bench) {
        error = "--segment-frames goes with --segments (or --bench, which times a segment of that length)";
        return std::nullopt;
    }
    options.segmentFrames = given.segmentFrames.value_or(kDefaultSegmentSeconds * given.fps);
    if (given.segments) {
        if (!given.shard && !given.assemble) {
            error = "--segments goes with --shard K/N (to make segments) or --assemble DIR/ (to join them)";
            return std::nullopt;
        }
        options.segments = *given.segments;
    }
    if (given.assemble) {
        if (!settleAssemble(given, options, error)) return std::nullopt;
        return options;
    }
    if (given.bench) {
        settleBench(given, options);
        return options;
    }
    if (!settleOutput(given, options, error)) return std::nullopt;
    if (!options.segments.empty() && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "a video needs an even width and height, not " + tools::sizeText(options.width, options.height);
        return std::nullopt;
    }
    return options;
}

// The options, declared on a CLI::App, and what they were given.
struct CommandLine {
    // The options on app hold references into given, so the two live in one object and given is
    // declared first: it exists before app and is destroyed after it.
    Given given;
    CLI::App app{"", "orvanth-capture"};
    CommandLine() { declareOptions(app, given); }
};

}  // namespace

// Only the declarations are needed for the help, so nothing is parsed and the Given is thrown
// away.
std::string helpText() { return CommandLine().app.help(); }

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args,
                                   const SoundtrackLength& soundtrackLength) {
    CommandLine line;
    ParsedCommandLine parsed;
    const tools::CommandLineRead read = tools::readCommandLine(line.app, args);
    parsed.help = read.help;
    parsed.error = read.error;
    // After a request for help or a failed read, given may be only partly filled, so settle must
    // not see it. Returning here also means the soundtrack is not measured just to show the help.
    if (read.help || !read.error.empty()) return parsed;
    // settle returns nothing exactly when it has written the error, so the caller ends up with
    // help, an error or options.
    parsed.options = settle(line.given, soundtrackLength, parsed.error);
    return parsed;
}

}  // namespace orvanth::capture

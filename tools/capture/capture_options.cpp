#include "tools/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "render/strip_loader.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/option_values.h"

namespace orvanth::capture {

namespace {

using tools::parseNumber;
using tools::parseWhole;
using tools::quoted;

using tools::rangeText;

// The limits in the text are the ones the checks read.
std::string makeUsage() {
    return "usage: orvanth-capture [options]\n"
           "  --at T --out FILE.png           one still at demo time T (seconds), as the demo shows it at the\n"
           "                                  millisecond tick at or before T\n"
           "  [--from A] [--to B] --out DIR/  one PNG per frame of [A, B), named frame_NNNNNN.png, and DIR's\n"
           "                                  " + std::string(kFolderManifest) + " (rate, grid, size, build): a run\n"
           "                                  whose frames would differ refuses the folder\n"
           "  [--from A] [--to B] --out FILE.mp4|FILE.mkv\n"
           "                                  a video of [A, B) through ffmpeg, with the soundtrack of the same span\n"
           "  --shard K/N [--from A] [--to B] --out DIR/\n"
           "                                  of those frames only the ones whose number is K modulo N, skipping\n"
           "                                  frames already in DIR: N machines with K = 0 .. N-1 share one folder\n"
           "  --assemble DIR/ [--from A] [--to B] --out FILE.mp4|FILE.mkv\n"
           "                                  a video of the span's frames in DIR (all must be there), with the\n"
           "                                  soundtrack of the same span; draws nothing and needs no GL\n"
           "  --bench N [--at T | --from A --to B]\n"
           "                                  time N frames (at T, or spread over the span) and print the figures\n"
           "options:\n"
           "  --fps F             frames a second, " +
           rangeText(kFpsRange) + " (default " + std::to_string(kDefaultFps) +
           "); frame n is due at A + n / F and shows what\n"
           "                      the demo shows at the millisecond tick at or before that\n"
           "  --from A, --to B    the span in seconds (default 0 to where the demo ends: the end of the soundtrack,\n"
           "                      264 s for ours; " +
           shortestDecimal(kScriptEnd) +
           ", the script's end, when the soundtrack cannot be read)\n"
           "  --size WxH          output size, " +
           rangeText(kSides) + " a side (default " + tools::sizeText(kDefaultWidth, kDefaultHeight) +
           ")\n"
           "  --scene             write the scene pass instead of the final picture\n"
           "  --strip FILE        the greetings strip (default: \"Texture_ShoutOut_Orvanth demo.png\" here)\n"
           "  --soundtrack FILE   the soundtrack: a video carries it, and its end ends the default span\n"
           "                      (default: soundtrack.wav here)\n"
           "  --quiet             no progress line and no summary\n"
           "  --check             only check the command, the files and the output as far as they can be without\n"
           "                      the GL, then stop: status 0, or the line and status a run would give; writes nothing\n"
           "exit status: 0 done, 1 no usable GL, 2 bad command line, data file or output (a frame folder of other\n"
           "frames, for one), 3 writing failed, 128 + the signal when interrupted (130 for Ctrl-C, 143 for SIGTERM)\n";
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

// What the command line said, before the rules that tie options together are applied.
struct Given {
    std::optional<double> at, from, to;
    std::optional<int> fps, bench;
    std::optional<std::string> out, size, strip, soundtrack, shard, assemble;
    bool scene = false;
    bool quiet = false;
    bool check = false;
};

// "K/N" with 0 <= K < N, N in kShardCountRange.
std::optional<Shard> parseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto index = parseWhole(text.substr(0, slash));
    const auto count = parseWhole(text.substr(slash + 1));
    if (!index || !count || !kShardCountRange.holds(*count) || *index < 0 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

// A video container named by the file's ending, if it names one.
std::optional<Container> videoContainerFor(std::string_view out) {
    if (endsWithIgnoringCase(out, ".mp4")) return Container::Mp4;
    if (endsWithIgnoringCase(out, ".mkv")) return Container::Matroska;
    return std::nullopt;
}

// Each rule below sets what it decides in `options`, or says why the command line is refused (false, `error`).

bool settleSize(const Given& given, CaptureOptions& options, std::string& error) {
    if (!given.size) return true;
    const auto size = tools::readSizeOption(*given.size, error);
    if (!size) return false;
    options.width = size->width;
    options.height = size->height;
    return true;
}

// The times, the frame rate and the span (from the soundtrack's length when --to is not given and a span is made).
bool settleSchedule(const Given& given, const SoundtrackLength& soundtrackLength, CaptureOptions& options,
                    std::string& error) {
    const int fps = given.fps.value_or(kDefaultFps);
    if (!kFpsRange.holds(fps)) {
        error = "--fps must be a whole number from " + rangeText(kFpsRange) + ", not " + std::to_string(fps);
        return false;
    }
    for (const auto& [name, value] : {std::pair{"--at", given.at}, {"--from", given.from}, {"--to", given.to}}) {
        if (value && *value < static_cast<double>(kTimeRange.low)) {
            error = std::string(name) + " " + shortestDecimal(*value) + " is negative: demo time starts at " +
                    std::to_string(kTimeRange.low);
            return false;
        }
        if (value && *value > static_cast<double>(kTimeRange.high)) {
            error = std::string(name) + " " + shortestDecimal(*value) + " is too late: times go up to " +
                    std::to_string(kTimeRange.high) + " s";
            return false;
        }
    }
    if (given.at && (given.from || given.to)) {
        error = "--at makes one still and --from/--to a span: give one or the other";
        return false;
    }
    const bool needsSpan = !given.at;
    const double from = given.from.value_or(0.0);
    double to = kScriptEnd;
    if (given.to) {
        to = *given.to;
    } else if (needsSpan && soundtrackLength) {
        to = soundtrackLength(options.soundtrack).value_or(kScriptEnd);
    }
    options.schedule = makeSchedule(from, to, fps);
    if (!needsSpan) return true;
    const std::string span = "the span " + shortestDecimal(from) + " to " + shortestDecimal(to);
    if (!(to > from)) {
        error = span + " is empty or reversed: --to must come after --from" +
                (given.to ? "" : " (the demo ends at " + shortestDecimal(to) + " s)");
        return false;
    }
    if (!kFrameCountRange.holds(options.schedule.count)) {
        error = span + " at " + std::to_string(fps) + " fps makes " + std::to_string(options.schedule.count) +
                " frames; " + rangeText(kFrameCountRange) + " can be made";
        return false;
    }
    return true;
}

bool settleAssemble(const Given& given, CaptureOptions& options, std::string& error) {
    for (const auto& [name, present] :
         {std::pair{"--at", given.at.has_value()}, {"--size", given.size.has_value()},
          {"--strip", given.strip.has_value()}, {"--scene", given.scene}, {"--bench", given.bench.has_value()},
          {"--shard", given.shard.has_value()}}) {
        if (present) {
            error = std::string("--assemble only encodes frames already made, at their size: leave out ") + name;
            return false;
        }
    }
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

bool settleBench(const Given& given, CaptureOptions& options, std::string& error) {
    if (given.out || options.shard) {
        error = std::string("--bench only measures and writes nothing: leave out ") + (given.out ? "--out" : "--shard");
        return false;
    }
    if (!kBenchFrameRange.holds(*given.bench)) {
        error = "--bench wants a number of frames from " + rangeText(kBenchFrameRange);
        return false;
    }
    options.mode = Mode::Bench;
    options.benchFrames = *given.bench;
    options.benchAtOneTime = given.at.has_value();
    options.at = given.at.value_or(0.0);
    return true;
}

// What --out names decides the mode: a still, a sequence or a video.
bool settleOutput(const Given& given, CaptureOptions& options, std::string& error) {
    if (!given.out) {
        error = "nothing to do: give --out (a .png file, a folder ending in '/', or a .mp4/.mkv file) or --bench N";
        return false;
    }
    options.out = *given.out;
    const std::string_view out = options.out;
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
    if (options.shard && options.mode != Mode::Sequence) {
        error = "a shard's frames go into a folder that all shards share: give --out DIR/";
        return false;
    }
    if (options.mode == Mode::Video && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "a video needs an even width and height, not " + tools::sizeText(options.width, options.height);
        return false;
    }
    return true;
}

// Every rule that ties the options together, in the order their errors are reported; `error` says the first one
// broken.
std::optional<CaptureOptions> settle(const Given& given, const SoundtrackLength& soundtrackLength,
                                     std::string& error) {
    CaptureOptions options;
    options.scene = given.scene;
    options.quiet = given.quiet;
    options.checkOnly = given.check;
    options.strip = given.strip.value_or(kShoutOutStripFile);
    options.stripNamed = given.strip.has_value();
    options.soundtrack = given.soundtrack.value_or(kDefaultSoundtrack);
    options.soundtrackNamed = given.soundtrack.has_value();

    if (!settleSize(given, options, error) || !settleSchedule(given, soundtrackLength, options, error)) {
        return std::nullopt;
    }
    if (given.assemble) {
        if (!settleAssemble(given, options, error)) return std::nullopt;
        return options;
    }
    if (given.shard) {
        options.shard = parseShard(*given.shard);
        if (!options.shard) {
            error = "--shard wants K/N, whole numbers with 0 <= K < N <= " + std::to_string(kShardCountRange.high) +
                    " (such as 0/4), not " + quoted(*given.shard);
            return std::nullopt;
        }
    }
    const bool settled = given.bench ? settleBench(given, options, error) : settleOutput(given, options, error);
    if (!settled) return std::nullopt;
    return options;
}

}  // namespace

std::string shortestDecimal(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* usageText() {
    static const std::string usage = makeUsage();
    return usage.c_str();
}

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args,
                                   const SoundtrackLength& soundtrackLength) {
    ParsedCommandLine parsed;
    Given given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Named apart (not a structured binding) so that the lambdas below can capture them with every compiler.
        const tools::OptionWord word = tools::splitOption(args[i]);
        const std::string_view name = word.name;
        const std::optional<std::string_view> value = word.value;
        const auto flag = [&](bool& target) {
            if (value) {
                parsed.error = std::string(name) + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        const auto takeValue = [&]() -> std::optional<std::string_view> {
            if (value) return value;
            if (i + 1 < args.size()) return args[++i];
            parsed.error = std::string(name) + " needs a value";
            return std::nullopt;
        };
        const auto number = [&](std::optional<double>& target) {
            const auto text = takeValue();
            if (!text) return false;
            target = parseNumber(*text);
            if (!target) parsed.error = std::string(name) + " wants a time in seconds, not " + quoted(*text);
            return target.has_value();
        };
        const auto whole = [&](std::optional<int>& target) {
            const auto text = takeValue();
            if (!text) return false;
            target = parseWhole(*text);
            if (!target) parsed.error = std::string(name) + " wants a whole number, not " + quoted(*text);
            return target.has_value();
        };
        const auto text = [&](std::optional<std::string>& target) {
            const auto v = takeValue();
            if (!v) return false;
            if (v->empty()) {
                parsed.error = std::string(name) + " needs a value that is not empty";
                return false;
            }
            target = std::string(*v);
            return true;
        };

        bool ok = false;
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            return parsed;
        } else if (name == "--at") {
            ok = number(given.at);
        } else if (name == "--from") {
            ok = number(given.from);
        } else if (name == "--to") {
            ok = number(given.to);
        } else if (name == "--fps") {
            ok = whole(given.fps);
        } else if (name == "--bench") {
            ok = whole(given.bench);
        } else if (name == "--out") {
            ok = text(given.out);
        } else if (name == "--size") {
            ok = text(given.size);
        } else if (name == "--strip") {
            ok = text(given.strip);
        } else if (name == "--soundtrack") {
            ok = text(given.soundtrack);
        } else if (name == "--shard") {
            ok = text(given.shard);
        } else if (name == "--assemble") {
            ok = text(given.assemble);
        } else if (name == "--scene") {
            ok = flag(given.scene);
        } else if (name == "--quiet") {
            ok = flag(given.quiet);
        } else if (name == "--check") {
            ok = flag(given.check);
        } else {
            parsed.error = "unknown option " + quoted(args[i]) + " (--help lists the options)";
        }
        if (!ok) return parsed;
    }
    parsed.options = settle(given, soundtrackLength, parsed.error);
    return parsed;
}

}  // namespace orvanth::capture

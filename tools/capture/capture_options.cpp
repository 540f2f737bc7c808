#include "tools/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "render/strip_loader.h"
#include "tools/common/option_values.h"

namespace orvanth::capture {

namespace {

using tools::parseNumber;
using tools::parseWhole;
using tools::quoted;

constexpr std::int64_t kMaxFrames = 10'000'000;
constexpr double kMaxTime = 1'000'000.0;

const char* const kUsage =
    "usage: orvanth-capture [options]\n"
    "  --at T --out FILE.png           one still at demo time T (seconds), as the demo shows it at the\n"
    "                                  millisecond tick at or before T\n"
    "  [--from A] [--to B] --out DIR/  one PNG per frame of [A, B), named frame_NNNNNN.png\n"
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
    "  --fps F             frames a second, 1 to 240 (default 60); frame n is due at A + n / F and shows what\n"
    "                      the demo shows at the millisecond tick at or before that\n"
    "  --from A, --to B    the span in seconds (default 0 to where the demo ends: the end of the soundtrack,\n"
    "                      264 s for ours; 290, the script's end, when the soundtrack cannot be read)\n"
    "  --size WxH          output size, 16 to 8192 a side (default 1280x720)\n"
    "  --scene             write the scene pass instead of the final picture\n"
    "  --strip FILE        the greetings strip (default: \"Texture_ShoutOut_Orvanth demo.png\" here)\n"
    "  --soundtrack FILE   the soundtrack: a video carries it, and its end ends the default span\n"
    "                      (default: soundtrack.wav here)\n"
    "  --quiet             no progress line and no summary\n"
    "exit status: 0 done, 1 no usable GL, 2 bad command line or output, 3 writing failed, 130 interrupted\n";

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
};

// "K/N" with 0 <= K < N.
std::optional<Shard> parseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto index = parseWhole(text.substr(0, slash));
    const auto count = parseWhole(text.substr(slash + 1));
    if (!index || !count || *count < 1 || *count > kMaxShards || *index < 0 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

// Every rule that ties the options together; `error` says the first one broken.
std::optional<CaptureOptions> settle(const Given& given, const SoundtrackLength& soundtrackLength,
                                     std::string& error) {
    CaptureOptions options;
    options.scene = given.scene;
    options.quiet = given.quiet;
    options.strip = given.strip.value_or(kShoutOutStripFile);
    options.stripNamed = given.strip.has_value();
    options.soundtrack = given.soundtrack.value_or(kDefaultSoundtrack);
    options.soundtrackNamed = given.soundtrack.has_value();

    if (given.size) {
        const std::string& size = *given.size;
        const auto parsedSize = tools::parseSize(size);
        if (!parsedSize) {
            error = "--size wants WIDTHxHEIGHT in pixels, such as 1280x720, not " + quoted(size);
            return std::nullopt;
        }
        const auto [w, h] = *parsedSize;
        if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide) {
            error = "--size " + size + " is out of range: each side must be 16 to 8192 pixels";
            return std::nullopt;
        }
        options.width = w;
        options.height = h;
    }

    const int fps = given.fps.value_or(kDefaultFps);
    if (fps < 1 || fps > kMaxFps) {
        error = "--fps must be a whole number from 1 to 240, not " + std::to_string(fps);
        return std::nullopt;
    }
    for (const auto& [name, value] : {std::pair{"--at", given.at}, {"--from", given.from}, {"--to", given.to}}) {
        if (value && *value < 0.0) {
            error = std::string(name) + " " + shortestDecimal(*value) + " is negative: demo time starts at 0";
            return std::nullopt;
        }
        // Far beyond the script, and where a float no longer holds the time to a frame.
        if (value && *value > kMaxTime) {
            error = std::string(name) + " " + shortestDecimal(*value) + " is too late: times go up to 1000000 s";
            return std::nullopt;
        }
    }
    if (given.at && (given.from || given.to)) {
        error = "--at makes one still and --from/--to a span: give one or the other";
        return std::nullopt;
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
    if (needsSpan && !(to > from)) {
        error = "the span " + shortestDecimal(from) + " to " + shortestDecimal(to) +
                " is empty or reversed: --to must come after --from" +
                (given.to ? "" : " (the demo ends at " + shortestDecimal(to) + " s)");
        return std::nullopt;
    }
    if (needsSpan && (options.schedule.count < 1 || options.schedule.count > kMaxFrames)) {
        error = "the span " + shortestDecimal(from) + " to " + shortestDecimal(to) + " at " + std::to_string(fps) +
                " fps makes " + std::to_string(options.schedule.count) + " frames; 1 to 10000000 can be made";
        return std::nullopt;
    }

    if (given.assemble) {
        for (const auto& [name, present] :
             {std::pair{"--at", given.at.has_value()}, {"--size", given.size.has_value()},
              {"--strip", given.strip.has_value()}, {"--scene", given.scene}, {"--bench", given.bench.has_value()},
              {"--shard", given.shard.has_value()}}) {
            if (present) {
                error = std::string("--assemble only encodes frames already made, at their size: leave out ") + name;
                return std::nullopt;
            }
        }
        options.mode = Mode::Assemble;
        options.frames = *given.assemble;
        options.out = given.out.value_or("");
        if (endsWithIgnoringCase(options.out, ".mp4")) {
            options.container = Container::Mp4;
        } else if (endsWithIgnoringCase(options.out, ".mkv")) {
            options.container = Container::Matroska;
        } else {
            error = "--assemble makes a video: give --out FILE.mp4 or FILE.mkv";
            return std::nullopt;
        }
        return options;
    }

    if (given.shard) {
        options.shard = parseShard(*given.shard);
        if (!options.shard) {
            error = "--shard wants K/N, whole numbers with 0 <= K < N <= 100000 (such as 0/4), not " +
                    quoted(*given.shard);
            return std::nullopt;
        }
    }

    if (given.bench) {
        if (given.out || options.shard) {
            error = std::string("--bench only measures and writes nothing: leave out ") + (given.out ? "--out" : "--shard");
            return std::nullopt;
        }
        if (*given.bench < 1 || *given.bench > kMaxBenchFrames) {
            error = "--bench wants a number of frames from 1 to 100000";
            return std::nullopt;
        }
        options.mode = Mode::Bench;
        options.benchFrames = *given.bench;
        options.benchAtOneTime = given.at.has_value();
        options.at = given.at.value_or(0.0);
        return options;
    }

    if (!given.out) {
        error = "nothing to do: give --out (a .png file, a folder ending in '/', or a .mp4/.mkv file) or --bench N";
        return std::nullopt;
    }
    options.out = *given.out;
    const std::string_view out = options.out;
    if (out.ends_with('/')) {
        options.mode = Mode::Sequence;
    } else if (endsWithIgnoringCase(out, ".png")) {
        options.mode = Mode::Still;
    } else if (endsWithIgnoringCase(out, ".mp4")) {
        options.mode = Mode::Video;
        options.container = Container::Mp4;
    } else if (endsWithIgnoringCase(out, ".mkv")) {
        options.mode = Mode::Video;
        options.container = Container::Matroska;
    } else {
        error = "--out " + quoted(out) + " is none of: a .png file, a folder ending in '/', a .mp4 or .mkv file";
        return std::nullopt;
    }

    if (options.mode == Mode::Still) {
        if (!given.at) {
            error = "a .png file holds one still: give --at T (or --out DIR/ for a sequence)";
            return std::nullopt;
        }
        options.at = *given.at;
    } else if (given.at) {
        error = "--at makes one still: give --out FILE.png";
        return std::nullopt;
    }
    if (options.shard && options.mode != Mode::Sequence) {
        error = "a shard's frames go into a folder that all shards share: give --out DIR/";
        return std::nullopt;
    }
    if (options.mode == Mode::Video && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "a video needs an even width and height, not " + std::to_string(options.width) + "x" +
                std::to_string(options.height);
        return std::nullopt;
    }
    return options;
}

}  // namespace

std::string shortestDecimal(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* usageText() { return kUsage; }

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args,
                                   const SoundtrackLength& soundtrackLength) {
    ParsedCommandLine parsed;
    Given given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto [name, value] = tools::splitOption(args[i]);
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
        } else {
            parsed.error = "unknown option " + quoted(args[i]) + " (--help lists the options)";
        }
        if (!ok) return parsed;
    }
    parsed.options = settle(given, soundtrackLength, parsed.error);
    return parsed;
}

}  // namespace orvanth::capture

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_files.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/output_size.h"

namespace orvanth::capture {
namespace {

// Splits a command line at spaces (no quoting is needed by these cases).
ParsedCommandLine parse(std::string_view line, const SoundtrackLength& soundtrackLength = {}) {
    static std::vector<std::string> storage;
    storage.clear();
    std::vector<std::string_view> args;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) storage.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& arg : storage) args.push_back(arg);
    return parseCommandLine(args, soundtrackLength);
}

TEST(CaptureOptions, EachKindOfOutputAndItsDefaults) {
    const auto still = parse("--at 9.1 --out a/still.png");
    ASSERT_TRUE(still.options) << still.error;
    EXPECT_EQ(still.options->mode, Mode::Still);
    EXPECT_EQ(static_cast<float>(still.options->at), 9.1f);
    EXPECT_EQ(still.options->width, 1280);
    EXPECT_EQ(still.options->height, 720);
    EXPECT_FALSE(still.options->scene);
    EXPECT_EQ(still.options->strip, kShoutOutStripFile);
    EXPECT_FALSE(still.options->stripNamed);
    EXPECT_EQ(still.options->soundtrack, kSoundtrackFile);

    const auto sequence = parse("--from 9 --to 10 --fps 10 --out frames/ --size 64x36 --scene --quiet");
    ASSERT_TRUE(sequence.options) << sequence.error;
    EXPECT_EQ(sequence.options->mode, Mode::Sequence);
    EXPECT_EQ(sequence.options->schedule.count, 10);
    EXPECT_EQ(sequence.options->schedule.firstIndex, 90);
    EXPECT_EQ(sequence.options->width, 64);
    EXPECT_EQ(sequence.options->height, 36);
    EXPECT_TRUE(sequence.options->scene);
    EXPECT_TRUE(sequence.options->quiet);

    const auto video = parse("--out demo.MKV --strip s.png --soundtrack=music.wav");
    ASSERT_TRUE(video.options) << video.error;
    EXPECT_EQ(video.options->mode, Mode::Video);
    EXPECT_EQ(video.options->container, Container::Matroska);
    EXPECT_EQ(video.options->schedule.from, 0.0);
    EXPECT_EQ(video.options->schedule.to, 290.0) << "the whole script when no span is given";
    EXPECT_EQ(video.options->schedule.count, 290 * 60);
    EXPECT_EQ(video.options->strip, "s.png");
    EXPECT_TRUE(video.options->stripNamed);
    EXPECT_EQ(video.options->soundtrack, "music.wav");
    EXPECT_TRUE(video.options->soundtrackNamed);
    EXPECT_EQ(parse("--out clip.mp4 --from 280").options->schedule.count, 600);

    const auto bench = parse("--bench 12 --from 0 --to 290 --size=640x360");
    ASSERT_TRUE(bench.options) << bench.error;
    EXPECT_EQ(bench.options->mode, Mode::Bench);
    EXPECT_EQ(bench.options->benchFrames, 12);
    EXPECT_FALSE(bench.options->benchAtOneTime);
    EXPECT_TRUE(parse("--bench 3 --at 100").options->benchAtOneTime);

    EXPECT_TRUE(parse("--help").help);
    EXPECT_FALSE(parse("--at 1 --bogus -h").help) << "the unknown option comes first";
}

TEST(CaptureOptions, BadCommandLinesAreRefusedWithOneLineThatSaysWhy) {
    struct Case {
        const char* line;
        const char* said;  // a piece of the error line
    };
    const Case cases[] = {
        {"--at 1 --out a.png --frobnicate", "unknown option '--frobnicate'"},
        {"--at 1 --out a.png extra", "unknown option 'extra'"},
        {"--at", "--at needs a value"},
        {"--at soon --out a.png", "--at wants a time in seconds, not 'soon'"},
        {"--at 1e999 --out a.png", "--at wants a time"},
        {"--at inf --out a.png", "--at wants a time"},
        {"--at -1 --out a.png", "--at -1 is negative"},
        {"--from -0.5 --out f/", "--from -0.5 is negative"},
        {"--at 1e300 --out a.png", "--at 1e+300 is too late"},
        {"--from 10 --to 9 --out f/", "the span 10 to 9 is empty or reversed"},
        {"--from 10 --to 10 --out f/", "is empty or reversed"},
        {"--from 300 --out f/", "the span 300 to 290 is empty or reversed"},
        {"--fps 0 --out f/", "--fps must be a whole number from 1 to 240, not 0"},
        {"--fps 241 --out f/", "not 241"},
        {"--fps 29.97 --out f/", "--fps wants a whole number"},
        {"--size 15x720 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--size 1280x8193 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--size 1280 --at 1 --out a.png", "--size wants WIDTHxHEIGHT"},
        {"--size 12x80x3 --at 1 --out a.png", "--size wants WIDTHxHEIGHT"},
        {"--size -64x36 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--at 1 --from 0 --out a.png", "give one or the other"},
        {"--out a.png", "give --at T"},
        {"--at 3 --out f/", "--at makes one still: give --out FILE.png"},
        {"--at 3 --out a.jpg", "is none of"},
        {"--out frames", "is none of"},
        {"--out clip.mp4 --size 65x36", "a video needs an even width and height"},
        {"--bench 0", "--bench wants a number of frames"},
        {"--bench 4 --out a.png --at 1", "--bench only measures"},
        {"--scene", "nothing to do"},
        {"--quiet=yes --at 1 --out a.png", "--quiet takes no value"},
        {"--strip= --at 1 --out a.png", "--strip needs a value that is not empty"},
        {"--from 0 --to 100000 --fps 240 --out f/", "1 to 10000000 can be made"},
        {"--shard 3/3 --out f/", "--shard wants K/N, whole numbers with 0 <= K < N <= 100000 (such as 0/4), not '3/3'"},
        {"--shard 1 --out f/", "--shard wants K/N"},
        {"--shard -1/2 --out f/", "--shard wants K/N"},
        {"--shard 0/0 --out f/", "--shard wants K/N"},
        {"--shard 1/2x --out f/", "--shard wants K/N"},
        {"--shard 0/100001 --out f/", "--shard wants K/N"},
        {"--shard 1/2 --out clip.mp4", "a shard's frames go into a folder that all shards share: give --out DIR/"},
        {"--shard 1/2 --at 3 --out a.png", "give --out DIR/"},
        {"--shard 0/2 --bench 3", "--bench only measures and writes nothing: leave out --shard"},
        {"--assemble f/ --out a.png", "--assemble makes a video: give --out FILE.mp4 or FILE.mkv"},
        {"--assemble f/", "give --out FILE.mp4"},
        {"--assemble f/ --size 64x36 --out v.mp4", "leave out --size"},
        {"--assemble f/ --scene --out v.mp4", "leave out --scene"},
        {"--assemble f/ --shard 0/2 --out v.mp4", "leave out --shard"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parse(c.line);
        EXPECT_FALSE(parsed.options) << c.line;
        EXPECT_FALSE(parsed.help) << c.line;
        EXPECT_NE(parsed.error.find(c.said), std::string::npos) << c.line << "\n  said: " << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.line;
    }
}

TEST(CaptureOptions, ShardsAndAssembly) {
    const auto shard = parse("--shard 2/4 --from 9 --to 10 --fps 10 --out f/");
    ASSERT_TRUE(shard.options) << shard.error;
    EXPECT_EQ(shard.options->mode, Mode::Sequence);
    ASSERT_TRUE(shard.options->shard);
    EXPECT_EQ(shard.options->shard->index, 2);
    EXPECT_EQ(shard.options->shard->count, 4);
    EXPECT_FALSE(parse("--from 9 --to 10 --out f/").options->shard);
    EXPECT_TRUE(parse("--shard 0/1 --out f/").options) << "one shard is the whole span";

    const auto assemble = parse("--assemble some/frames/ --from 9 --to 9.6 --fps 10 --out v.MKV --soundtrack m.wav");
    ASSERT_TRUE(assemble.options) << assemble.error;
    EXPECT_EQ(assemble.options->mode, Mode::Assemble);
    EXPECT_EQ(assemble.options->frames, "some/frames/");
    EXPECT_EQ(assemble.options->out, "v.MKV");
    EXPECT_EQ(assemble.options->container, Container::Matroska);
    EXPECT_EQ(assemble.options->schedule.count, 6);
    EXPECT_EQ(assemble.options->schedule.firstIndex, 90);
    EXPECT_EQ(assemble.options->soundtrack, "m.wav");
}

// The demo ends when its soundtrack does, so a span with no --to ends there; without a readable soundtrack, at
// the script's last key.
TEST(CaptureOptions, TheDefaultSpanEndsWithTheSoundtrack) {
    std::vector<std::string> asked;
    const auto length = [&](std::optional<double> seconds) {
        return [&asked, seconds](const std::string& file) {
            asked.push_back(file);
            return seconds;
        };
    };
    const auto video = parse("--out demo.mp4", length(264.0));
    ASSERT_TRUE(video.options) << video.error;
    EXPECT_EQ(video.options->schedule.to, 264.0);
    EXPECT_EQ(video.options->schedule.count, 264 * 60);
    EXPECT_EQ(asked, (std::vector<std::string>{kSoundtrackFile}));

    asked.clear();
    const auto named = parse("--from 9 --fps 10 --out f/ --soundtrack music.wav", length(9.45));
    ASSERT_TRUE(named.options) << named.error;
    EXPECT_EQ(named.options->schedule.count, 5) << "9.0 to 9.4: the last frame starts before the end";
    EXPECT_EQ(asked, (std::vector<std::string>{"music.wav"}));

    EXPECT_EQ(parse("--assemble f/ --out v.mp4", length(200.5)).options->schedule.to, 200.5);
    EXPECT_EQ(parse("--bench 4", length(264.0)).options->schedule.to, 264.0);
    EXPECT_EQ(parse("--out f/", length(std::nullopt)).options->schedule.to, 290.0);

    asked.clear();
    EXPECT_EQ(parse("--to 10 --out f/", length(264.0)).options->schedule.to, 10.0);
    EXPECT_TRUE(parse("--at 9 --out a.png", length(264.0)).options);
    EXPECT_TRUE(asked.empty()) << "the soundtrack is read only when it decides the span";

    const auto late = parse("--from 270 --out f/", length(264.0));
    EXPECT_FALSE(late.options);
    EXPECT_NE(late.error.find("the span 270 to 264 is empty or reversed: --to must come after --from (the demo "
                              "ends at 264 s)"),
              std::string::npos)
        << late.error;
}

TEST(CaptureOptions, ShortestDecimalReadsBackAsTheSameNumber) {
    EXPECT_EQ(shortestDecimal(9.3), "9.3");
    EXPECT_EQ(shortestDecimal(9.0 + 3.0 / 10.0), "9.3");
    EXPECT_EQ(shortestDecimal(290.0), "290");
    for (const double value : {0.1 + 0.2, 1.0 / 60.0, 123.456789012345}) {
        EXPECT_EQ(std::stod(shortestDecimal(value)), value);
    }
}

TEST(OutputSize, MustFitEveryLimitOfTheGL) {
    const GlSizeLimits limits{4096, 8192, 2048, 16384};  // texture, viewport width and height, renderbuffer
    EXPECT_EQ(checkOutputSize(4096, 2048, limits), "");
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{4097, 16}, Case{16, 2049}, Case{8192, 8192}}) {
        const std::string error = checkOutputSize(c.width, c.height, limits);
        EXPECT_NE(error.find("larger than this GL allows (4096x2048 at most)"), std::string::npos)
            << c.width << "x" << c.height << ": " << error;
    }
    EXPECT_NE(checkOutputSize(1024, 16, {16384, 16384, 16384, 512}), "") << "the renderbuffer limit counts too";
}

}  // namespace
}  // namespace orvanth::capture

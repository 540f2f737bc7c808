/*
 * Checks how a capture command line becomes either a set of options or a one-line refusal, and how
 * an output size is held to the GL's limits. Most tests write the command line as plain text; a
 * helper splits it into words and passes them to parseCommandLine with an optional callback that
 * reports the soundtrack's length. The callback matters only when the line leaves the end of the
 * span open: with none, or with one that finds no length, the span ends at 290 s. The last two
 * tests call shortestDecimal and checkOutputSize directly, without a command line.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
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
    // The words outlive the call, so views into them stay valid until the next call clears them. A
    // result kept across a second parse must therefore own its text, as the two results compared
    // field by field below do. The shared storage also rules out calls from several threads at
    // once.
    static std::vector<std::string> storage;
    storage.clear();
    std::vector<std::string_view> args;
    for (std::size_t start = 0; start < line.size();) {
        // At the last word find gives npos, which min turns into the end of the line; start then
        // moves past the size and the loop stops.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        // Two spaces in a row give start == end, and no empty word is passed on.
        if (end > start) storage.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    // The views are taken only once storage is complete: a growing vector moves its strings, and a
    // short string keeps its characters inside itself, so earlier views would be left dangling.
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

    // The trailing slash makes the output a folder of frames; the same name without it is refused
    // further down. Frame numbers count from 0 s, so 9 s at 10 fps is number 90.
    const auto sequence = parse("--from 9 --to 10 --fps 10 --out frames/ --size 64x36 --scene --quiet");
    ASSERT_TRUE(sequence.options) << sequence.error;
    EXPECT_EQ(sequence.options->mode, Mode::Sequence);
    EXPECT_EQ(sequence.options->schedule.count, 10);
    EXPECT_EQ(sequence.options->schedule.firstIndex, 90);
    EXPECT_EQ(sequence.options->width, 64);
    EXPECT_EQ(sequence.options->height, 36);
    EXPECT_TRUE(sequence.options->scene);
    EXPECT_TRUE(sequence.options->quiet);

    // The container follows from the file's extension, whatever its case.
    const auto video = parse("--out demo.MKV --strip s.png --soundtrack=music.wav");
    ASSERT_TRUE(video.options) << video.error;
    EXPECT_EQ(video.options->mode, Mode::Video);
    EXPECT_EQ(video.options->container, Container::Matroska);
    EXPECT_EQ(video.options->schedule.from, 0.0);
    EXPECT_EQ(video.options->schedule.to, 290.0) << "the whole script when no span is given";
    // With no --fps the rate is 60.
    EXPECT_EQ(video.options->schedule.count, 290 * 60);
    EXPECT_EQ(video.options->strip, "s.png");
    EXPECT_TRUE(video.options->stripNamed);
    EXPECT_EQ(video.options->soundtrack, "music.wav");
    EXPECT_TRUE(video.options->soundtrackNamed);
    // 280 to 290 s at 60 fps is 600 frames.
    EXPECT_EQ(parse("--out clip.mp4 --from 280").options->schedule.count, 600);

    const auto bench = parse("--bench 12 --from 0 --to 290 --size=640x360");
    ASSERT_TRUE(bench.options) << bench.error;
    EXPECT_EQ(bench.options->mode, Mode::Bench);
    EXPECT_EQ(bench.options->benchFrames, 12);
    EXPECT_FALSE(bench.options->benchAtOneTime);
    EXPECT_TRUE(parse("--bench 3 --at 100").options->benchAtOneTime);

    const auto json = parse("--bench 2 --json");
    ASSERT_TRUE(json.options) << json.error;
    EXPECT_TRUE(json.options->benchJson);
    EXPECT_FALSE(bench.options->benchJson) << "the table for people unless asked";

    EXPECT_TRUE(parse("--help").help);
    // Help wins over a line that would otherwise be refused: --at 1 without --out is incomplete.
    EXPECT_TRUE(parse("--at 1 -h").help);
    EXPECT_FALSE(parse("--at 1 --out a.png").help);
}

// Every option that takes a value takes it as the next word or after '=', with the same meaning.
TEST(CaptureOptions, EachOptionTakesItsValueInBothForms) {
    const char* lines[] = {
        "--at 9.1 --out a.png --size 64x36 --strip s.png --soundtrack m.wav --quiet --scene --check",
        "--from 9 --to 10 --fps 10 --shard 1/4 --out f/",
        "--assemble f/ --from 9 --to 10 --out v.mkv",
        "--bench 3 --at 100 --json",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // "--name value" -> "--name=value"
        std::string joined = line;
        // A space becomes '=' only when a value follows it, told by the next character not being
        // '-': "--at 9.1 --out a.png" turns into "--at=9.1 --out=a.png", while the space before
        // --out stays. Lines added to this table must therefore hold no value that begins with
        // '-'.
        for (std::size_t at = joined.find(' '); at != std::string::npos; at = joined.find(' ', at + 1)) {
            if (joined[at + 1] != '-') joined[at] = '=';
        }
        // Were nothing joined, the test would compare a line with itself and prove nothing.
        ASSERT_NE(joined, line);
        const auto spaced = parse(line);
        const auto equals = parse(joined);
        ASSERT_TRUE(spaced.options) << spaced.error;
        ASSERT_TRUE(equals.options) << joined << ": " << equals.error;
        const CaptureOptions& a = *spaced.options;
        const CaptureOptions& b = *equals.options;
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.at, b.at);
        EXPECT_EQ(a.schedule.from, b.schedule.from);
        EXPECT_EQ(a.schedule.to, b.schedule.to);
        EXPECT_EQ(a.schedule.fps, b.schedule.fps);
        // Presence is compared first, because the fields can be read only when both lines gave a
        // shard.
        EXPECT_EQ(a.shard.has_value(), b.shard.has_value());
        if (a.shard && b.shard) {
            EXPECT_EQ(a.shard->index, b.shard->index);
            EXPECT_EQ(a.shard->count, b.shard->count);
        }
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.strip, b.strip);
        EXPECT_EQ(a.soundtrack, b.soundtrack);
        EXPECT_EQ(a.benchFrames, b.benchFrames);
        EXPECT_EQ(a.benchJson, b.benchJson);
        EXPECT_EQ(a.scene, b.scene);
        EXPECT_EQ(a.quiet, b.quiet);
        EXPECT_EQ(a.checkOnly, b.checkOnly);
    }
    // Agreement alone would also hold if both forms dropped the value, so some results are checked
    // against the numbers and names in the line.
    const auto named = parse(lines[0]);
    ASSERT_TRUE(named.options);
    EXPECT_EQ(named.options->width, 64);
    EXPECT_EQ(named.options->strip, "s.png");
    EXPECT_TRUE(named.options->checkOnly);
    const auto shard = parse("--from 9 --to 10 --fps 10 --shard=1/4 --out=f/");
    ASSERT_TRUE(shard.options && shard.options->shard);
    EXPECT_EQ(shard.options->shard->index, 1);
    EXPECT_EQ(shard.options->shard->count, 4);
}

// A time is read straight into a double, as std::from_chars reads it. Reading it through long double first (as a
// general-purpose parser does) rounds twice: this text lies a hair above the midpoint between 100 and the next
// double, so it must round up, and twice-rounded it would tie to 100.
TEST(CaptureOptions, ATimeIsTheDoubleNearestItsDecimal) {
    // Near 100, neighbouring doubles lie 2^-46 (about 1.42e-14) apart, so the midpoint is 100 +
    // 2^-47, about 7.1e-15 above 100. The digits are that midpoint written out in full, and the
    // closing 001 lifts the text just over it.
    const std::string text = "100.000000000000007105427357601001858711242675781250001";
    double nearest = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    ASSERT_NE(nearest, 100.0);
    // Holds only where long double is wider than double: the first rounding then drops the closing
    // 001 and leaves an exact tie, which goes to the even neighbour, 100. Where both types have
    // the same width, strtold rounds once, lands on the upper neighbour, and the test stops here.
    ASSERT_EQ(static_cast<double>(std::strtold(text.c_str(), nullptr)), 100.0) << "no longer a twice-rounded case";
    const auto still = parse("--at " + text + " --out a.png");
    ASSERT_TRUE(still.options) << still.error;
    EXPECT_EQ(still.options->at, nearest);
    const auto span = parse("--from=" + text + " --to 101 --out f/");
    ASSERT_TRUE(span.options) << span.error;
    EXPECT_EQ(span.options->schedule.from, nearest);
    EXPECT_EQ(parse("--fps 030 --out f/").options->schedule.fps, 30) << "a leading zero is not octal";
}

TEST(CaptureOptions, BadCommandLinesAreRefusedWithOneLineThatSaysWhy) {
    struct Case {
        const char* line;
        const char* said;  // a piece of the error line
    };
    // Some lines sit just outside a limit, others reach a later check. 1e999 does not fit a double
    // at all, while 1e300 does and fails on the range. A start of 300 is refused because no
    // callback is given and the span ends at 290. 0 to 100000 s at 240 fps passes each option's
    // own range, yet asks for 24000000 frames, over the 10000000 allowed. Shard 3/3 fails because
    // K counts from 0, so the last of three is 2/3.
    const Case cases[] = {
        {"--at 1 --out a.png --frobnicate", "not expected: --frobnicate"},
        {"--at 1 --out a.png extra", "not expected: extra"},
        {"--at", "--at: 1 required"},
        {"--at 1 --at 2 --out a.png", "--at: At Most 1"},
        {"--at soon --out a.png", "--at: 'soon' is not a time in seconds from 0 to 1000000"},
        {"--at 1e999 --out a.png", "--at: '1e999' is not a time"},
        {"--at inf --out a.png", "--at: 'inf' is not a time"},
        {"--at nan --out a.png", "--at: 'nan' is not a time"},
        {"--at -1 --out a.png", "--at: '-1' is not a time in seconds from 0"},
        {"--from -0.5 --out f/", "--from: '-0.5' is not a time"},
        {"--at 1e300 --out a.png", "--at: '1e300' is not a time in seconds from 0 to 1000000"},
        {"--to=1000000.5 --out f/", "--to: '1000000.5' is not a time"},
        {"--from 10 --to 9 --out f/", "the span 10 to 9 is empty or reversed"},
        {"--from 10 --to 10 --out f/", "is empty or reversed"},
        {"--from 300 --out f/", "the span 300 to 290 is empty or reversed"},
        {"--fps 0 --out f/", "--fps: '0' is not a whole number from 1 to 240"},
        {"--fps=241 --out f/", "--fps: '241' is not a whole number from 1 to 240"},
        {"--fps 29.97 --out f/", "--fps: '29.97' is not a whole number"},
        {"--fps 0x10 --out f/", "--fps: '0x10' is not a whole number"},
        {"--size 15x720 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--size 1280x8193 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--size 1280 --at 1 --out a.png", "--size: '1280' is not WIDTHxHEIGHT"},
        {"--size 12x80x3 --at 1 --out a.png", "is not WIDTHxHEIGHT"},
        {"--size -64x36 --at 1 --out a.png", "each side must be 16 to 8192"},
        {"--at 1 --from 0 --out a.png", "--at excludes --from"},
        {"--to 5 --at 1 --out a.png", "excludes"},
        {"--out a.png", "give --at T"},
        {"--at 3 --out f/", "--at makes one still: give --out FILE.png"},
        {"--at 3 --out a.jpg", "is none of"},
        {"--out frames", "is none of"},
        {"--out clip.mp4 --size 65x36", "a video needs an even width and height"},
        {"--bench 0", "--bench: '0' is not a whole number from 1 to 100000"},
        {"--bench 100001", "--bench: '100001' is not a whole number from 1 to 100000"},
        {"--bench 4 --out a.png --at 1", "excludes --bench"},
        {"--json --at 1 --out a.png", "--json requires --bench"},
        {"--scene", "nothing to do"},
        {"--quiet=yes --at 1 --out a.png", "disallowed flag override"},
        {"--strip= --at 1 --out a.png", "--strip: an empty value names nothing"},
        {"--out= --at 1", "--out: an empty value names nothing"},
        {"--from 0 --to 100000 --fps 240 --out f/", "1 to 10000000 can be made"},
        {"--shard 3/3 --out f/", "--shard: '3/3' is not K/N, whole numbers with 0 <= K < N <= 100000 (such as 0/4)"},
        {"--shard 1 --out f/", "--shard: '1' is not K/N"},
        {"--shard -1/2 --out f/", "is not K/N"},
        {"--shard 0/0 --out f/", "is not K/N"},
        {"--shard 1/2x --out f/", "is not K/N"},
        {"--shard 0/100001 --out f/", "is not K/N"},
        {"--shard 1/2 --out clip.mp4", "a shard's frames go into a folder that all shards share: give --out DIR/"},
        {"--shard 1/2 --at 3 --out a.png", "excludes"},
        {"--shard 0/2 --bench 3", "excludes"},
        {"--assemble f/ --out a.png", "--assemble makes a video: give --out FILE.mp4 or FILE.mkv"},
        {"--assemble f/", "--assemble requires --out"},
        {"--assemble f/ --size 64x36 --out v.mp4", "--assemble excludes --size"},
        {"--assemble f/ --scene --out v.mp4", "--assemble excludes --scene"},
        {"--assemble f/ --shard 0/2 --out v.mp4", "--shard excludes --assemble"},
        {"--assemble f/ --strip s.png --out v.mp4", "--assemble excludes --strip"},
        {"--assemble f/ --bench 2 --out v.mp4", "excludes"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parse(c.line);
        EXPECT_FALSE(parsed.options) << c.line;
        EXPECT_FALSE(parsed.help) << c.line;
        // Only a piece is compared, so the wording around it may change without breaking the case.
        EXPECT_NE(parsed.error.find(c.said), std::string::npos) << c.line << "\n  said: " << parsed.error;
        // A line break is refused anywhere in the message, even at its end.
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
    // Without --shard the field stays empty; it is not filled in as 0/1.
    EXPECT_FALSE(parse("--from 9 --to 10 --out f/").options->shard);
    EXPECT_TRUE(parse("--shard 0/1 --out f/").options) << "one shard is the whole span";

    // Here frames names the folder that is read and out the video that is written. 9 to 9.6 s at
    // 10 fps covers frames 90 to 95, so the count is 6.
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
    // Makes a callback that notes each file it is asked about and answers with a fixed length. It
    // holds asked by reference, so all callbacks write to the one list, and seconds by value,
    // because that parameter is gone once the outer lambda returns.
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
    // Comparing the whole list also shows that the length was asked for just once.
    EXPECT_EQ(asked, (std::vector<std::string>{kSoundtrackFile}));

    asked.clear();
    const auto named = parse("--from 9 --fps 10 --out f/ --soundtrack music.wav", length(9.45));
    ASSERT_TRUE(named.options) << named.error;
    // 0.45 s at 10 fps is 4.5 steps, and the part step still gets its frame, so 5 frames.
    EXPECT_EQ(named.options->schedule.count, 5) << "9.0 to 9.4: the last frame starts before the end";
    EXPECT_EQ(asked, (std::vector<std::string>{"music.wav"}));

    EXPECT_EQ(parse("--assemble f/ --out v.mp4", length(200.5)).options->schedule.to, 200.5);
    EXPECT_EQ(parse("--bench 4", length(264.0)).options->schedule.to, 264.0);
    // A callback that finds no length gives the same end as no callback at all.
    EXPECT_EQ(parse("--out f/", length(std::nullopt)).options->schedule.to, 290.0);

    // The list is emptied so that the check for no calls covers just the two lines that follow:
    // one sets --to, the other makes a still and has no span.
    asked.clear();
    EXPECT_EQ(parse("--to 10 --out f/", length(264.0)).options->schedule.to, 10.0);
    EXPECT_TRUE(parse("--at 9 --out a.png", length(264.0)).options);
    EXPECT_TRUE(asked.empty()) << "the soundtrack is read only when it decides the span";

    // 270 s would be accepted with the script's end at 290, so the refusal shows that the
    // soundtrack's 264 s is the end in force.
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
    // The comparison is exact: 0.1 + 0.2 must keep the digits that set it apart from 0.3. A
    // resumed run takes its start from such text, and a changed last bit could put it on another
    // time.
    for (const double value : {0.1 + 0.2, 1.0 / 60.0, 123.456789012345}) {
        EXPECT_EQ(std::stod(shortestDecimal(value)), value);
    }
}

TEST(OutputSize, MustFitEveryLimitOfTheGL) {
    // The smallest limit counts for each side: width min(4096, 8192, 16384) = 4096, height
    // min(4096, 2048, 16384) = 2048. The size checked next meets both exactly and is accepted.
    const GlSizeLimits limits{4096, 8192, 2048, 16384};  // texture, viewport width and height, renderbuffer
    EXPECT_EQ(checkOutputSize(4096, 2048, limits), "");
    struct Case {
        int width, height;
    };
    // One pixel too wide, one too high, then both sides over.
    for (const Case c : {Case{4097, 16}, Case{16, 2049}, Case{8192, 8192}}) {
        const std::string error = checkOutputSize(c.width, c.height, limits);
        EXPECT_NE(error.find("larger than this GL allows (4096x2048 at most)"), std::string::npos)
            << c.width << "x" << c.height << ": " << error;
    }
    // 1024 fits the texture and viewport limits of 16384, so only the 512 of the renderbuffer can
    // refuse it.
    EXPECT_NE(checkOutputSize(1024, 16, {16384, 16384, 16384, 512}), "") << "the renderbuffer limit counts too";
}

}  // namespace
}  // namespace orvanth::capture

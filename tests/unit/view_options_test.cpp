// orvanth-view's command line and render scale: what is taken, what is refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data_files.h"
#include "tools/view/view_options.h"

namespace orvanth::view {
namespace {

// The views point into the strings of args, which must therefore outlive the parse.
ParsedCommandLine parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parseCommandLine(views);
}

TEST(ViewOptions, DefaultsAreAWholeWindowFromTheStartWithTheFilesHere) {
    const ParsedCommandLine parsed = parse({});
    // ASSERT rather than EXPECT: going on to dereference an empty optional would be undefined
    // behaviour.
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->width, 1280);
    EXPECT_EQ(parsed.options->height, 720);
    EXPECT_EQ(parsed.options->at, 0.0);
    EXPECT_EQ(parsed.options->scale, 1);
    EXPECT_FALSE(parsed.options->paused);
    EXPECT_EQ(parsed.options->shaderDir, "");
    EXPECT_EQ(parsed.options->strip, kShoutOutStripFile);
    EXPECT_EQ(parsed.options->soundtrack, kSoundtrackFile);
    // 0 can only mean that no measuring was asked for, as --measure 0 is itself refused.
    EXPECT_EQ(parsed.options->measureFrames, 0) << "it plays unless asked to measure";
}

TEST(ViewOptions, ReadsEveryOptionInBothSpellings) {
    // Values come either as the next argument or after an equals sign, mixed in one command line.
    // The space in "my shaders" stays inside its argument because no shell splits these strings,
    // and 103.75 is exact in binary, so comparing for equality holds.
    const ParsedCommandLine parsed = parse({"--at", "103.75", "--size=320x180", "--scale", "4", "--paused",
                                            "--shaders=my shaders", "--strip", "s.png", "--soundtrack=m.wav"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->at, 103.75);
    EXPECT_EQ(parsed.options->width, 320);
    EXPECT_EQ(parsed.options->height, 180);
    EXPECT_EQ(parsed.options->scale, 4);
    EXPECT_TRUE(parsed.options->paused);
    EXPECT_EQ(parsed.options->shaderDir, "my shaders");
    EXPECT_EQ(parsed.options->strip, "s.png");
    EXPECT_EQ(parsed.options->soundtrack, "m.wav");

    // Measuring needs command lines of its own because --paused excludes --measure. Between them
    // these two give both options in both spellings.
    for (const auto& args : {std::vector<std::string>{"--measure", "12", "--at=290"},
                             std::vector<std::string>{"--measure=12", "--at", "290"}}) {
        const ParsedCommandLine measuring = parse(args);
        ASSERT_TRUE(measuring.options.has_value()) << measuring.error;
        EXPECT_EQ(measuring.options->measureFrames, 12);
        EXPECT_EQ(measuring.options->at, 290.0) << "the script's end is a time to start at";
    }
}

// Help wins over an unknown word and may stand among valid options, but a refused value is
// reported instead of it, even when --help comes after that value.
TEST(ViewOptions, HelpIsTakenWhereverItStands) {
    EXPECT_TRUE(parse({"--at", "5", "--help", "--scale", "4"}).help);
    EXPECT_TRUE(parse({"-h", "--fullscreen"}).help) << "over a word that is not an option";
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_FALSE(parse({"--at", "5"}).help);
    EXPECT_FALSE(parse({"--scale", "3", "--help"}).help) << "a value refused is said first";
}

// The expected text leaves out the closing hint about --help, which the loop below appends for
// every case.
struct Refusal {
    std::vector<std::string> args;
    std::string error;
};

TEST(ViewOptions, RefusesWithOneLineThatSaysWhy) {
    const std::vector<Refusal> cases{
        {{"--scale", "3"}, "--scale: '3' is not 1, 2, 4 or 8"},
        {{"--scale", "16"}, "--scale: '16' is not 1, 2, 4 or 8"},
        {{"--scale=two"}, "--scale: 'two' is not 1, 2, 4 or 8"},
        {{"--scale", "010"}, "--scale: '010' is not 1, 2, 4 or 8"},
        {{"--at", "-1"}, "--at: '-1' is not a time in seconds from 0 to 290"},
        {{"--at", "290.5"}, "--at: '290.5' is not a time in seconds from 0 to 290"},
        {{"--at", "nan"}, "--at: 'nan' is not a time in seconds from 0 to 290"},
        {{"--at=5s"}, "--at: '5s' is not a time in seconds from 0 to 290"},
        {{"--size", "320"}, "--size: '320' is not WIDTHxHEIGHT in pixels, such as 1280x720"},
        {{"--size", "8x8"}, "--size: '8x8' is out of range: each side must be 16 to 8192 pixels"},
        {{"--measure", "0"}, "--measure: '0' is not a whole number from 1 to 10000"},
        {{"--measure", "10001"}, "--measure: '10001' is not a whole number from 1 to 10000"},
        {{"--measure", "4", "--paused"}, "--paused excludes --measure"},
        {{"--at"}, "--at: 1 required T:0 to 290 missing"},
        {{"--shaders="}, "--shaders: an empty value names nothing"},
        {{"--strip", ""}, "--strip: an empty value names nothing"},
        {{"--paused=yes"}, "paused was given a disallowed flag override"},
        {{"--fullscreen"}, "not expected: --fullscreen"},
        {{"150"}, "not expected: 150"},
    };
    for (const Refusal& c : cases) {
        const ParsedCommandLine parsed = parse(c.args);
        EXPECT_FALSE(parsed.options.has_value()) << c.args.front();
        EXPECT_EQ(parsed.error, c.error + " (--help lists the options)");
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(RenderScale, StepsThroughOneTwoFourEightAndStopsAtTheEnds) {
    // Coarser doubles the scale and finer halves it. At 8 and at 1 the step returns its input, so
    // repeating it never leaves the values that --scale accepts.
    EXPECT_EQ(coarserScale(1), 2);
    EXPECT_EQ(coarserScale(4), 8);
    EXPECT_EQ(coarserScale(8), 8);
    EXPECT_EQ(finerScale(8), 4);
    EXPECT_EQ(finerScale(2), 1);
    EXPECT_EQ(finerScale(1), 1);
}

TEST(RenderScale, DividesTheWindowAndKeepsAtLeastOnePixel) {
    struct Case {
        int width, height, scale, renderWidth, renderHeight;
    };
    // Each side is divided on its own and the remainder dropped: 17 / 8 gives 2, while 5 / 8 gives
    // 0 and is raised to 1. These windows are all within the pixel budget, so the divisor stays
    // the scale asked for.
    for (const Case& c : std::vector<Case>{{1280, 720, 1, 1280, 720},
                                           {1280, 720, 8, 160, 90},
                                           {320, 180, 8, 40, 22},  // 22.5 rounds down
                                           {17, 16, 8, 2, 2},
                                           {16, 5, 8, 2, 1}}) {
        const RenderSize size = renderSize(c.width, c.height, c.scale);
        EXPECT_EQ(size.width, c.renderWidth) << c.width << "x" << c.height << " / " << c.scale;
        EXPECT_EQ(size.height, c.renderHeight) << c.width << "x" << c.height << " / " << c.scale;
        EXPECT_EQ(size.divisor, c.scale);
        EXPECT_FALSE(size.capped);
    }
}

// Past the pixel budget the window is divided further, by the smallest number that keeps within it.
TEST(RenderScale, AWindowPastTheBudgetIsDrawnCoarser) {
    struct Case {
        int width, height, scale, renderWidth, renderHeight, divisor;
        bool capped;
    };
    // The budget is 1920 * 1080 = 2073600 pixels. For 8000 square a divisor of 5 leaves 1600 *
    // 1600 = 2560000, too many, and 6 leaves 1333 * 1333 = 1776889, so the divisor need not be one
    // of the scales 1, 2, 4 and 8. Asked for at scale 8, the same window already fits and is not
    // capped. For 8192 square, 6 replaces the scale of 2 rather than multiplying it.
    for (const Case& c : std::vector<Case>{{1920, 1080, 1, 1920, 1080, 1, false},  // the budget exactly
                                           {1921, 1080, 1, 960, 540, 2, true},
                                           {8000, 8000, 1, 1333, 1333, 6, true},
                                           {8000, 8000, 8, 1000, 1000, 8, false},
                                           {8192, 8192, 2, 1365, 1365, 6, true}}) {
        const RenderSize size = renderSize(c.width, c.height, c.scale);
        EXPECT_EQ(size.width, c.renderWidth) << c.width << "x" << c.height << " / " << c.scale;
        EXPECT_EQ(size.height, c.renderHeight) << c.width << "x" << c.height << " / " << c.scale;
        EXPECT_EQ(size.divisor, c.divisor) << c.width << "x" << c.height << " / " << c.scale;
        EXPECT_EQ(size.capped, c.capped) << c.width << "x" << c.height << " / " << c.scale;
        // Checked against the constant itself as well as the table; the cast comes before the
        // product, so that is computed in 64 bits.
        EXPECT_LE(static_cast<long long>(size.width) * size.height, kRenderPixelBudget);
    }
}

}  // namespace
}  // namespace orvanth::view

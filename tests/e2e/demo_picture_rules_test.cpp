// The rules that judge the demo's screen (tests/support/demo_screen.h) tell its moments apart: each accepts the
// moments it is written for and refuses the others, on stills the capture tool draws as the demo shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/demo_screen.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tools/common/png_image.h"

namespace orvanth::test {
namespace {

// A PNG still as a screenshot of a screen of its size.
Screenshot screenshotOf(const PixelsRGBA8& picture) {
    Screenshot shot;
    shot.width = picture.width;
    shot.height = picture.height;
    for (int y = picture.height - 1; y >= 0; --y) {  // the file's rows come bottom row first
        for (int x = 0; x < picture.width; ++x) {
            shot.pixels.push_back(Rgb{picture.at(x, y, 0), picture.at(x, y, 1), picture.at(x, y, 2)});
        }
    }
    return shot;
}

struct Moment {
    const char* at;  // demo time, in seconds
    const char* what;
    bool title;
    bool sculpture;
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.at << " s: " << m.what; }

class DemoPictureRules : public testing::TestWithParam<Moment> {};

TEST_P(DemoPictureRules, AcceptOnlyTheMomentsTheyAreWrittenFor) {
    const Moment& m = GetParam();
    const auto still = scratchFolder() / "still.png";
    ProcessOptions options;
    options.program = runDir() / "orvanth-capture";
    options.arguments = {"--at", m.at, "--size", "320x180", "--out", still.string(), "--quiet"};
    options.workingDirectory = runDir();  // the built strip, by its default name
    ChildProcess capture(options);
    const std::optional<ProcessEnd> end = capture.waitForEnd(std::chrono::seconds(120));
    ASSERT_TRUE(end && end->exited && end->exitCode == 0) << capture.stderrText();
    const std::optional<PixelsRGBA8> picture = tools::readPng(still.string());
    ASSERT_TRUE(picture.has_value());
    const Screenshot shot = screenshotOf(*picture);
    EXPECT_EQ(static_cast<bool>(showsTheTitle(shot)), m.title) << showsTheTitle(shot).message();
    EXPECT_EQ(static_cast<bool>(showsTheSculpture(shot)), m.sculpture) << showsTheSculpture(shot).message();
    EXPECT_FALSE(isAllWhite(shot)) << isAllWhite(shot).message();
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoPictureRules,
                         testing::Values(Moment{"3", "the fade-in, the title still faint", false, false},
                                         Moment{"9", "the title, fully shown", true, false},
                                         Moment{"14", "the title dissolving", true, false},
                                         Moment{"30", "the approach, highlights above the middle", false, false},
                                         Moment{"60", "the faceted pair, a highlight in the middle", false, false},
                                         Moment{"120", "the first beat phase", false, true},
                                         Moment{"135", "the second beat phase", false, true},
                                         Moment{"230", "a greeting", false, false},
                                         Moment{"265", "black", false, false}));

TEST(DemoPictureRules, AllWhiteIsTheIntroWithoutItsStrip) {
    Screenshot shot{32, 18, std::vector<Rgb>(32 * 18, Rgb{255, 255, 255})};
    EXPECT_TRUE(isAllWhite(shot));
    EXPECT_FALSE(showsTheTitle(shot));
    std::fill(shot.pixels.end() - 32 * 2, shot.pixels.end(), Rgb{20, 20, 20});  // two dark rows of 18
    EXPECT_FALSE(isAllWhite(shot));
}

}  // namespace
}  // namespace orvanth::test

// orvanth-capture's pictures against the same frames rendered in this process through the pass chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/demo_tick.h"
#include "host/demo_time.h"
#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/in_process_frames.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/virtual_display.h"
#include "tests/support/gl_context.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

constexpr int kTolerance = 1;  // levels of 255; the tool and this process run the same programs on the same GL

std::vector<std::string> small(std::vector<std::string> args) {
    args.insert(args.end(), {"--size", "64x36", "--quiet"});
    return args;
}

class CapturePictures : public testing::Test {
protected:
    void SetUp() override {
        dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        strip = writeStripFixture(dir / "strip.png");
    }
    fs::path dir;
    fs::path strip;
};

TEST_F(CapturePictures, StillsEqualTheFramesRenderedInProcess) {
    ORVANTH_REQUIRE_GL();
    const InProcessFrames frames(strip);
    // The intro greeting, the faceted pair on its way, the sculpture in a beat phase.
    for (const auto& [at, tick] : {std::pair{"9", 9000u}, {"40.5", 40500u}, {"100.25", 100250u}}) {
        SCOPED_TRACE(at);
        const fs::path still = dir / (std::string("still_") + at + ".png");
        const RunResult run = runCapture(small({"--at", at, "--out", still.string(), "--strip", strip.string()}));
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(run.error, "");
        const auto written = readPng(still);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->width, kWidth);
        EXPECT_EQ(written->height, kHeight);
        EXPECT_LE(largestDifference(*written, frames.picture(demoTimeOfTick(tick))), kTolerance);
    }
}

// The demo's time is a whole number of milliseconds times 0.001f, a hair past any key time: at its 46 000 ms
// tick the camera has begun the cut that a time of exactly 46.0 would not show yet. A still and a sequence at
// 46 s show what the demo shows.
TEST_F(CapturePictures, AtACameraCutTheCaptureShowsWhatTheDemoShowsAtItsTick) {
    ORVANTH_REQUIRE_GL();
    const InProcessFrames frames(strip);
    const float demoTime = host::demoTimeAt(1000u + 46000u, 1000u);
    ASSERT_EQ(demoTime, 0x1.700002p+5f) << "one float step past 46";
    const PixelsRGBA8 shown = frames.picture(demoTime);
    ASSERT_GT(largestDifference(shown, frames.picture(46.0f)), 8) << "the cut must show in the picture";

    const fs::path still = dir / "cut.png";
    RunResult run = runCapture(small({"--at", "46", "--out", still.string(), "--strip", strip.string()}));
    ASSERT_EQ(run.status, 0) << run.error;
    const fs::path out = dir / "frames";
    run = runCapture(small({"--from", "45.9", "--to", "46.05", "--fps", "10", "--out", out.string() + "/",
                            "--strip", strip.string()}));
    ASSERT_EQ(run.status, 0) << run.error;
    for (const fs::path& file : {still, out / "frame_000460.png"}) {
        SCOPED_TRACE(file.filename().string());
        const auto written = readPng(file);
        ASSERT_TRUE(written);
        EXPECT_LE(largestDifference(*written, shown), kTolerance);
    }
}

TEST_F(CapturePictures, SceneOptionWritesTheScenePassInsteadOfTheFinalPicture) {
    ORVANTH_REQUIRE_GL();
    const InProcessFrames frames(strip);
    const fs::path still = dir / "scene.png";
    const RunResult run = runCapture(small({"--scene", "--at", "9", "--out", still.string(), "--strip", strip.string()}));
    ASSERT_EQ(run.status, 0) << run.error;
    const auto written = readPng(still);
    ASSERT_TRUE(written);
    EXPECT_LE(largestDifference(*written, frames.scene(9.0f)), kTolerance);
    EXPECT_GT(largestDifference(*written, frames.picture(9.0f)), 4) << "the glow is not in the scene pass";
}

// Each frame's file holds the picture at its own time and not at its neighbours': every pass saw that time.
TEST_F(CapturePictures, ASequenceNamesItsFramesByNumberAndDrawsEachAtItsTime) {
    ORVANTH_REQUIRE_GL();
    const InProcessFrames frames(strip);
    const fs::path out = dir / "frames";
    const RunResult run = runCapture(
        small({"--scene", "--from", "2", "--to", "3.5", "--fps", "2", "--out", out.string() + "/", "--strip",
               strip.string()}));
    ASSERT_EQ(run.status, 0) << run.error;
    ASSERT_EQ(framesIn(out), (std::vector<std::string>{"frame_000004.png", "frame_000005.png", "frame_000006.png"}));

    const std::vector<float> times{1.5f, 2.0f, 2.5f, 3.0f, 3.5f};
    std::vector<PixelsRGBA8> expected;
    for (const float t : times) expected.push_back(frames.scene(t));
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const auto written = readPng(out / framesIn(out)[n]);
        ASSERT_TRUE(written);
        EXPECT_LE(largestDifference(*written, expected[n + 1]), kTolerance);
        EXPECT_GT(largestDifference(*written, expected[n]), 2 * kTolerance) << "the frame before";
        EXPECT_GT(largestDifference(*written, expected[n + 2]), 2 * kTolerance) << "the frame after";
    }
}

// Like the demo, the tool reads the strip (kShoutOutStripFile) from the working folder when no --strip is
// given, and goes on without it (saying so) when it is not there.
TEST_F(CapturePictures, TheStripIsReadFromTheWorkingFolderByDefault) {
    ORVANTH_REQUIRE_GL();
    const fs::path withStrip = dir / "with";
    const fs::path without = dir / "without";
    fs::create_directories(withStrip);
    fs::create_directories(without);
    fs::copy_file(strip, withStrip / kShoutOutStripFile);
    const InProcessFrames frames(strip);

    tools::ChildSettings settings = pipedOutput();
    settings.workingDirectory = withStrip.string();
    RunResult run = runCapture(small({"--at", "9", "--out", "still.png"}), settings);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.error, "");
    const auto written = readPng(withStrip / "still.png");
    ASSERT_TRUE(written);
    EXPECT_LE(largestDifference(*written, frames.picture(9.0f)), kTolerance);

    settings.workingDirectory = without.string();
    run = runCapture(small({"--at", "9", "--out", "still.png"}), settings);
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("the greetings stay blank"), std::string::npos) << run.error;
    EXPECT_TRUE(fs::exists(without / "still.png"));
}

// A still at 100.25 s made by the tool in `environment` is the picture drawn in this process.
void expectTheSameStillIn(const fs::path& dir, const fs::path& strip, std::vector<std::string> environment,
                          const std::string& name) {
    const InProcessFrames frames(strip);
    tools::ChildSettings settings = pipedOutput();
    settings.environment = std::move(environment);
    const fs::path still = dir / name;
    const RunResult run = runCapture(small({"--at", "100.25", "--out", still.string(), "--strip", strip.string()}),
                                     settings);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.error, "");
    const auto written = readPng(still);
    ASSERT_TRUE(written);
    EXPECT_LE(largestDifference(*written, frames.picture(100.25f)), kTolerance);
}

// Where there is no display, the tool makes its GL context without one and draws the same picture.
TEST_F(CapturePictures, WithoutADisplayTheSamePicture) {
    ORVANTH_REQUIRE_GL();
    expectTheSameStillIn(dir, strip, environmentWithout({"DISPLAY", "WAYLAND_DISPLAY"}), "headless.png");
}

// On a display that gives no GL window (no GLX), the hidden window's context is made without the display.
TEST_F(CapturePictures, OnADisplayWithoutGlTheSamePicture) {
    ORVANTH_REQUIRE_GL();
    const VirtualDisplay display(320, 180, {"-extension", "GLX"});
    ASSERT_TRUE(display.running());
    expectTheSameStillIn(dir, strip, environmentWithout({"DISPLAY", "WAYLAND_DISPLAY"}, {"DISPLAY=" + display.name()}),
                         "no-glx.png");
}

}  // namespace
}  // namespace orvanth::test

// orvanth-view's timeline: the moves between camera cuts, the keys' arithmetic, the playhead, the frame
// rate, the soundtrack's position and the shader table the reload reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/demo_tick.h"
#include "animation/parameter_tracks.h"
#include "shaders/shader_texts.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tools/view/shader_sources.h"
#include "platform/wave_playback.h"
#include "tools/view/timeline.h"

namespace orvanth::view {
namespace {

TEST(CameraCuts, NextAndPreviousMoveStrictlyAndStayAtTheEnds) {
    const std::vector<double> cuts{10.5, 20.0, 30.25};
    struct Case {
        double t, next, previous;
    };
    for (const Case& c : std::vector<Case>{{0.0, 10.5, 0.0},
                                           {10.5, 20.0, 10.5},  // on a cut: previous stays (none before it)
                                           {15.0, 20.0, 10.5},
                                           {20.0, 30.25, 10.5},
                                           {std::nextafter(20.0, 30.0), 30.25, 20.0},
                                           {30.25, 30.25, 20.0},
                                           {290.0, 290.0, 30.25}}) {
        EXPECT_EQ(nextCut(cuts, c.t), c.next) << c.t;
        EXPECT_EQ(previousCut(cuts, c.t), c.previous) << c.t;
    }
    EXPECT_EQ(nextCut({}, 5.0), 5.0);
    EXPECT_EQ(previousCut({}, 5.0), 5.0);
}

TEST(Playhead, RunsWithTheClockWhilePlayingAndHoldsWhilePaused) {
    Playhead playhead(100.0, true, 1000.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(1002.5), 102.5);
    playhead.setPlaying(false, 1003.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(1003.0), 103.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(1050.0), 103.0);
    playhead.seek(40.0, 1060.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(1070.0), 40.0);
    playhead.setPlaying(true, 1080.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(1081.0), 41.0);
    playhead.seek(-5.0, 1081.0);  // before the start
    EXPECT_DOUBLE_EQ(playhead.timeAt(1081.0), 0.0);
}

TEST(Playhead, StopsAtTheEndOfTheScript) {
    Playhead playhead(289.0, true, 0.0);
    EXPECT_FALSE(playhead.atEnd(0.5));
    EXPECT_TRUE(playhead.atEnd(1.0));
    EXPECT_DOUBLE_EQ(playhead.timeAt(5.0), 290.0);
    playhead.seek(300.0, 6.0);
    EXPECT_DOUBLE_EQ(playhead.timeAt(6.0), 290.0);
    EXPECT_DOUBLE_EQ(Playhead(1000.0, false, 0.0).timeAt(0.0), 290.0);
}

TEST(FrameRate, CountsTheFramesOfTheLastSecond) {
    FrameRate rate;
    EXPECT_EQ(rate.perSecond(), 0.0);
    rate.add(2.0);  // one slow frame: half a frame a second
    EXPECT_DOUBLE_EQ(rate.perSecond(), 0.5);
    for (int i = 0; i < 30; ++i) rate.add(0.1);  // the slow frame falls out once a second of quick ones is in
    EXPECT_NEAR(rate.perSecond(), 10.0, 1e-9);
    for (int i = 0; i < 5; ++i) rate.add(0.25);
    EXPECT_NEAR(rate.perSecond(), 4.0, 1e-9);
}

TEST(WindowTitle, ShowsTimeToTheMillisecondStateSizeAndRate) {
    TitleState state{46.0000153, false, 160, 90, 2, 3.04, false};
    EXPECT_EQ(windowTitle(state), "orvanth-view  46.000 s  paused  160x90 (1/2)  3.0 fps");
    state = {103.7496, true, 1280, 720, 1, 60.0, true};
    EXPECT_EQ(windowTitle(state), "orvanth-view  103.750 s  playing  1280x720 (1/1)  60.0 fps  shader error");
    state.scriptProblem = "s.keys:12: 'x' is not a number";
    EXPECT_EQ(windowTitle(state),
              "orvanth-view  103.750 s  playing  1280x720 (1/1)  60.0 fps  shader error  s.keys:12: 'x' is not a number");
}

TEST(SoundtrackPosition, IsTheWholeSampleFrameAtTheTimeWithinTheSound) {
    // 44.1 kHz: 10 s of sound.
    const std::uint64_t frames = 441000;
    struct Case {
        double t;
        std::uint64_t frame;
    };
    for (const Case& c : std::vector<Case>{{0.0, 0},
                                           {-1.0, 0},
                                           {1.0, 44100},
                                           {1.00001, 44100},  // within the frame: its start
                                           {0.5 / 44100.0, 0},
                                           {9.99999, 440999},
                                           {10.0, frames},
                                           {264.0, frames}}) {
        EXPECT_EQ(platform::frameAt(c.t, 44100, frames), c.frame) << c.t;
    }
    EXPECT_EQ(platform::frameAt(std::nan(""), 44100, frames), 0u);
}

std::string sourceFile(const std::string& name) {
    return test::readFile(test::sourceDir() / "shaders" / name);
}

TEST(ShaderTable, JoinsTheFilesIntoExactlyTheEmbeddedTexts) {
    const ShaderTable table = builtInShaderTable();
    std::vector<std::string> contents;
    for (const std::string& file : table.files) contents.push_back(sourceFile(file));
    const auto fragments = shaders::fragmentProgramsInPassOrder();
    EXPECT_EQ(joinText(table, kVertexText, contents), shaders::kVertexStage);
    for (int p = 0; p < kPassCount; ++p) EXPECT_EQ(joinText(table, textOfPass(p), contents), fragments[p]) << p;
}

TEST(ShaderTable, AFileSharedByTwoProgramsRebuildsBoth) {
    const ShaderTable table = builtInShaderTable();
    const auto index = [&](const char* name) {
        return static_cast<int>(std::find(table.files.begin(), table.files.end(), name) - table.files.begin());
    };
    EXPECT_EQ(textsUsing(table, index("blur.glsl")),
              (std::vector<int>{textOfPass(kHorizontalBlurPass), textOfPass(kVerticalBlurPass)}));
    EXPECT_EQ(textsUsing(table, index("composite.glsl")), std::vector<int>{textOfPass(kCompositePass)});
    EXPECT_EQ(textsUsing(table, index("vertex.glsl")), std::vector<int>{kVertexText});
    EXPECT_EQ(std::string(table.labels[textOfPass(kScenePass)]), "scene program");
}

TEST(ShaderLog, PointsEachLocationAtTheFileAndLineItFallsIn) {
    // One text joined from three files of 3, 2 and 4 lines; the second file has no line end at its end, so its
    // last line is the first line of the third.
    ShaderTable table;
    table.files = {"a.glsl", "b.glsl", "c.glsl"};
    table.textFiles[1] = {0, 1, 2};
    const std::vector<std::string> contents{"1\n2\n3\n", "4\n5", "6\n7\n8\n9\n"};
    const std::string log =
        "0:2(7): error: in the first file\n"
        "0:4(1): warning: first line of the second\n"
        "0:5(3): error: shared line\n"
        "0:8(10): error: in the third\n"
        "0(6) : error C1234: another driver's way\n"
        "error: linking failed";
    EXPECT_EQ(locateLog(log, table, 1, contents),
              "a.glsl:2:7: error: in the first file\n"
              "b.glsl:1:1: warning: first line of the second\n"
              "c.glsl:1:3: error: shared line\n"
              "c.glsl:4:10: error: in the third\n"
              "c.glsl:2: error C1234: another driver's way\n"
              "error: linking failed");
}

}  // namespace
}  // namespace orvanth::view

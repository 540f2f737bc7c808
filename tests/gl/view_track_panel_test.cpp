// The viewer's track panel on the real GL, driven by its input record: a key chosen and dragged with the mouse
// moves in time and value, stops at its neighbour, and undo takes the drags back; a click beside the keys seeks.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/offscreen_target.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tools/view/track_panel.h"

namespace orvanth::view {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

std::string scriptCopy() {
    const fs::path dir = test::testBuildDir() / ("track_panel." + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "script.keys";
    fs::copy_file(test::sourceDir() / "animation/script.keys", file, fs::copy_options::overwrite_existing);
    return file.string();
}

struct PanelRun {
    LiveScript script;
    TrackPanel panel;
    OffscreenTarget target{kWidth, kHeight};

    PanelVerdict frame(float x, float y, bool down) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        PanelInput input;
        input.mouseX = x;
        input.mouseY = y;
        input.leftButton = down;
        PanelVerdict verdict;
        panel.draw(input, script, 16.0, kWidth, kHeight, verdict);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return verdict;
    }
    const script::Key& chosen() const {
        return script.keys()[panel.chosenKey()->track].keys[panel.chosenKey()->key];
    }
};

TEST(TrackPanel, AKeyDraggedWithTheMouseMovesStopsAtItsNeighbourAndUndoTakesItBack) {
    ORVANTH_REQUIRE_GL();
    PanelRun run;
    std::string problem;
    ASSERT_TRUE(run.script.open(scriptCopy(), problem)) << problem;
    ASSERT_TRUE(run.panel.start());
    run.panel.toggle();

    // The camera's key at 16 s chosen from the keys: x of the row "16  0  -1.35  38", its neighbours at 8 and 24 s.
    PanelVerdict verdict;
    ASSERT_TRUE(run.panel.key(PanelKey{PanelKeyName::NextKey}, run.script, 16.0, verdict));
    run.frame(-1.0f, -1.0f, false);
    ASSERT_TRUE(run.panel.chosenKey());
    EXPECT_EQ(run.chosen().time, 16.0f);
    const auto at = run.panel.chosenKeyDrawnAt();
    ASSERT_TRUE(at) << "the key is drawn";
    const float x = (*at)[0];
    const float y = (*at)[1];

    // Pressed on its point and dragged right and up: later and larger, between its neighbours.
    run.frame(x, y, true);
    const PanelVerdict dragging = run.frame(x + 40.0f, y - 10.0f, true);
    EXPECT_TRUE(dragging.edited);
    run.frame(x + 40.0f, y - 10.0f, false);
    const float once = run.chosen().time;
    EXPECT_GT(once, 16.0f);
    EXPECT_LT(once, 24.0f);
    EXPECT_GT(run.chosen().values[0], 0.0f);
    EXPECT_EQ(EvaluateTrack(run.script.tracks()[0], once).values[0], run.chosen().values[0])
        << "the table drawn follows the drag";

    // Dragged far past its later neighbour: it stops on it.
    const auto again = run.panel.chosenKeyDrawnAt();
    ASSERT_TRUE(again);
    run.frame((*again)[0], (*again)[1], true);
    run.frame((*again)[0] + 2000.0f, (*again)[1], true);
    run.frame((*again)[0] + 2000.0f, (*again)[1], false);
    EXPECT_EQ(run.chosen().time, 24.0f);
    EXPECT_EQ(run.script.keys()[0].keys[run.panel.chosenKey()->key + 1].time, 24.0f) << "the neighbour stays";

    // Undo: the second drag, then the first.
    ASSERT_TRUE(run.panel.key(PanelKey{PanelKeyName::Undo}, run.script, 16.0, verdict));
    EXPECT_EQ(run.chosen().time, once);
    ASSERT_TRUE(run.panel.key(PanelKey{PanelKeyName::Undo}, run.script, 16.0, verdict));
    EXPECT_EQ(run.chosen().time, 16.0f);
    EXPECT_EQ(run.chosen().values[0], 0.0f);

    // Insert adds a key at the playhead holding the track's values there; Delete removes the chosen key again.
    const std::size_t keys = run.script.keys()[0].keys.size();
    const TrackValue there = EvaluateTrack(run.script.tracks()[0], 17.5f);
    ASSERT_TRUE(run.panel.key(PanelKey{PanelKeyName::Insert}, run.script, 17.5, verdict));
    ASSERT_EQ(run.script.keys()[0].keys.size(), keys + 1);
    EXPECT_EQ(run.chosen().time, 17.5f);
    EXPECT_EQ(run.chosen().values, there.values);
    EXPECT_EQ(run.script.keys()[0].keys[run.panel.chosenKey()->key - 1].time, 16.0f) << "in time order";
    ASSERT_TRUE(run.panel.key(PanelKey{PanelKeyName::Delete}, run.script, 17.5, verdict));
    EXPECT_EQ(run.script.keys()[0].keys.size(), keys);
    EXPECT_TRUE(verdict.edited);

    // A click on the curves away from every key seeks to the time under the pointer, later than the playhead.
    const PanelVerdict click = run.frame(kWidth - 8.0f, kHeight - 8.0f, true);
    run.frame(kWidth - 8.0f, kHeight - 8.0f, false);
    ASSERT_TRUE(click.seekTo);
    EXPECT_GT(*click.seekTo, 16.0);
    EXPECT_LT(*click.seekTo, 20.0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
}  // namespace orvanth::view

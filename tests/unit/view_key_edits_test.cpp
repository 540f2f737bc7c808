// The track panel's edits of the keys: moves that stop at the neighbours and carry a jump's two rows together,
// added and removed keys, decimal value steps, and undo and redo.
#include <gtest/gtest.h>

#include "animation/key_times.h"
#include "animation/script_tracks.h"
#include "tools/view/key_edits.h"

namespace orvanth::view {
namespace {

script::Key key(float time, float value) {
    script::Key k;
    k.time = time;
    k.values = {value, 0.0f, 0.0f, 0.0f};
    return k;
}

// Track 0 (ro) with keys at 0, 8, 46, 46+step, 50; every other track one key.
script::Tracks fixture() {
    script::Tracks tracks;
    for (auto& track : tracks) track.keys = {key(0.0f, 1.0f)};
    tracks[0].keys = {key(0.0f, 1.0f), key(8.0f, 2.0f), key(46.0f, 3.0f), key(keytime::plusStep(46), 4.0f),
                      key(50.0f, 5.0f)};
    return tracks;
}

std::vector<float> timesOf(const script::Tracks& tracks) {
    std::vector<float> times;
    for (const script::Key& k : tracks[0].keys) times.push_back(k.time);
    return times;
}

TEST(KeyEdits, AMovedKeyStopsAtItsNeighboursAndAJumpMovesWhole) {
    struct Move {
        const char* what;
        int key;
        double seconds;
        std::vector<float> times;
    };
    const float step = keytime::plusStep(46);
    const Move moves[] = {
        {"a key a little later", 1, 1.0, {0, 9, 46, step, 50}},
        {"a key past its later neighbour stops on it", 1, 100.0, {0, 46, 46, step, 50}},
        {"a key past its earlier neighbour stops on it", 1, -100.0, {0, 0, 46, step, 50}},
        {"the first key can go back freely", 0, -2.0, {-2, 8, 46, step, 50}},
        {"a jump's first row takes the second along", 2, 0.25, {0, 8, 46.25f, keytime::plusStep(46.25), 50}},
        {"a jump's second row takes the first along", 3, -1.0, {0, 8, 45, keytime::plusStep(45), 50}},
        {"a jump stops whole at a neighbour", 2, 10.0, {0, 8, 50 - (step - 46), 50, 50}},
    };
    for (const Move& m : moves) {
        const script::Tracks moved = movedKey(fixture(), KeyPoint{0, m.key, 0}, m.seconds, 0.0f);
        EXPECT_EQ(timesOf(moved), m.times) << m.what;
    }
    const script::Tracks valued = movedKey(fixture(), KeyPoint{0, 2, 0}, 0.0, 0.5f);
    EXPECT_EQ(valued[0].keys[2].values[0], 3.5f);
    EXPECT_EQ(valued[0].keys[3].values[0], 4.0f) << "a value moves alone";
}

TEST(KeyEdits, AnAddedKeyLandsInTimeOrderAndTheLastKeyStays) {
    int added = -1;
    const script::Tracks more = addedKey(fixture(), 0, 8.0f, {7.0f, 0.0f, 0.0f, 0.0f}, added);
    EXPECT_EQ(added, 2) << "after the key already at that time";
    EXPECT_EQ(timesOf(more), (std::vector<float>{0, 8, 8, 46, keytime::plusStep(46), 50}));
    EXPECT_EQ(more[0].keys[2].values[0], 7.0f);
    EXPECT_EQ(more[0].keys[2].line, -1) << "a key the text lacks";

    const auto fewer = removedKey(fixture(), 0, 1);
    ASSERT_TRUE(fewer);
    EXPECT_EQ(timesOf(*fewer), (std::vector<float>{0, 46, keytime::plusStep(46), 50}));
    EXPECT_FALSE(removedKey(fixture(), 5, 0)) << "a track keeps its last key";
}

TEST(KeyEdits, ValueStepsAddInDecimal) {
    struct Step {
        float value;
        double step;
        float after;
    };
    const Step steps[] = {{-10.73f, 0.1, -10.63f}, {6.0313f, 0.01, 6.0413f}, {0.0f, -0.1, -0.1f},
                          {0.3f, -0.1, 0.2f},       {29.44f, -0.01, 29.43f},        {1e-7f, 0.1, 0.1000001f}};
    for (const Step& s : steps) EXPECT_EQ(steppedValue(s.value, s.step), s.after) << s.value << " + " << s.step;
}

TEST(KeyEdits, UndoAndRedoWalkTheHistory) {
    EditHistory history;
    const script::Tracks first = fixture();
    const script::Tracks second = movedKey(first, KeyPoint{0, 1, 0}, 1.0, 0.0f);
    const script::Tracks third = movedKey(second, KeyPoint{0, 1, 0}, 1.0, 0.0f);
    history.record(first);
    history.record(second);
    EXPECT_FALSE(history.redo(third));
    const auto back = history.undo(third);
    ASSERT_TRUE(back);
    EXPECT_EQ(timesOf(*back), timesOf(second));
    const auto further = history.undo(*back);
    ASSERT_TRUE(further);
    EXPECT_EQ(timesOf(*further), timesOf(first));
    EXPECT_FALSE(history.undo(*further));
    const auto again = history.redo(*further);
    ASSERT_TRUE(again);
    EXPECT_EQ(timesOf(*again), timesOf(second));
    history.record(*again);  // a new edit drops what could be redone
    EXPECT_FALSE(history.redo(third));
}

TEST(KeyEdits, TheBuiltInTablesKeysAreTheScriptsKeys) {
    const script::Tracks keys = tracksOf(kParameterTracks);
    const auto table = scriptTable(keys);
    for (int i = 0; i < kTrackCount; ++i) {
        const ParameterTrack& built = kParameterTracks[i];
        const ParameterTrack& again = table->tracks[i];
        ASSERT_EQ(again.keyCount, built.keyCount) << built.name;
        EXPECT_STREQ(again.name, built.name);
        EXPECT_TRUE(std::equal(built.keys, built.keys + built.keyCount * (built.componentCount + 1), again.keys))
            << built.name;
    }
}

}  // namespace
}  // namespace orvanth::view

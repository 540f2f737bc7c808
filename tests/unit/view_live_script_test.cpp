// The viewer's live script without a window: a script file read, a save read again, a broken save kept out with
// its line, edits written back, and the built-in script read-only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tools/view/live_script.h"

namespace orvanth::view {
namespace {

namespace fs = std::filesystem;

fs::path scratch() {
    const fs::path dir = test::testBuildDir() / ("live_script." + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// Written, then dated a second back: settled, as a save is by the time the viewer looks again.
void save(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".saving";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(1));
}

constexpr const char* kRowAt16 = "\n  16                0  -1.35         38\n";

std::string withRow(std::string text, const std::string& row) {
    text.replace(text.find(kRowAt16), std::string(kRowAt16).size(), row);
    return text;
}

float roZAt16(const LiveScript& script) { return EvaluateTrack(script.tracks()[0], 16.0f).values[2]; }

TEST(LiveScript, FollowsSavesKeepsTheLastGoodOneAndRecovers) {
    const fs::path file = scratch() / "script.keys";
    const std::string original = test::readFile(test::sourceDir() / "animation/script.keys");
    save(file, original);
    LiveScript script;
    std::string problem;
    ASSERT_TRUE(script.open(file.string(), problem)) << problem;
    EXPECT_TRUE(script.editable());
    EXPECT_EQ(roZAt16(script), 38.0f);
    EXPECT_FALSE(script.poll()) << "nothing changed";

    save(file, withRow(original, "\n  16                0  -1.35         30\n"));
    EXPECT_TRUE(script.poll());
    EXPECT_EQ(roZAt16(script), 30.0f);
    EXPECT_EQ(script.problem(), "");

    const std::string broken = withRow(original, "\n  16                0  -1.35\n");
    save(file, broken);
    EXPECT_TRUE(script.poll());
    EXPECT_EQ(script.problem().rfind(file.string() + ":", 0), 0u) << script.problem();
    EXPECT_NE(script.problem().find(": a row of 'ro' is a time and 3 values, not 2"), std::string::npos);
    EXPECT_EQ(roZAt16(script), 30.0f) << "the last good script stays";

    save(file, original);
    EXPECT_TRUE(script.poll());
    EXPECT_EQ(script.problem(), "");
    EXPECT_EQ(roZAt16(script), 38.0f);
}

TEST(LiveScript, AnEditShowsAtOnceAndIsSavedIntoTheFile) {
    const fs::path file = scratch() / "edited.keys";
    const std::string original = test::readFile(test::sourceDir() / "animation/script.keys");
    save(file, original);
    LiveScript script;
    std::string problem;
    ASSERT_TRUE(script.open(file.string(), problem)) << problem;
    script::Tracks keys = script.keys();
    for (script::Key& key : keys[0].keys) {
        if (key.time == 16.0f) key.values[2] = 40.5f;
    }
    script.setKeys(keys);
    EXPECT_TRUE(script.unsaved());
    EXPECT_EQ(roZAt16(script), 40.5f) << "the table follows the edit";
    std::string error;
    ASSERT_TRUE(script.save(error)) << error;
    EXPECT_FALSE(script.unsaved());
    EXPECT_EQ(test::readFile(file), withRow(original, "\n  16                0  -1.35       40.5\n"));
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(1));
    EXPECT_FALSE(script.poll()) << "its own save is not read as a change";
}

TEST(LiveScript, RefusesABrokenFileAtTheStartAndTheBuiltInOneIsReadOnly) {
    const fs::path file = scratch() / "broken.keys";
    save(file, "track ro 3\n");
    LiveScript script;
    std::string problem;
    EXPECT_FALSE(script.open(file.string(), problem));
    EXPECT_EQ(problem, file.string() + ":1: track 'ro' has no rows");

    LiveScript builtIn;
    EXPECT_FALSE(builtIn.editable());
    EXPECT_EQ(&builtIn.tracks(), &kParameterTracks);
    builtIn.setKeys(script::Tracks{});
    EXPECT_EQ(&builtIn.tracks(), &kParameterTracks) << "no edit reaches the built-in script";
    std::string error;
    EXPECT_FALSE(builtIn.save(error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvanth::view

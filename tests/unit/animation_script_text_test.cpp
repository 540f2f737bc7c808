// The script's text: the reader's verdict on broken texts (the line and what is wrong), times written as words,
// and writing keys back into the text (untouched rows as they were, edits read back exactly).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/key_times.h"
#include "animation/script_text.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace orvanth::script {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A whole script, small: every track with two rows, track `ro` with three; `ro` starts at line 2.
std::string smallScript() {
    std::string text = "# a small script\n";
    for (const TrackShape& shape : kTrackShapes) {
        text += "track " + std::string(shape.name) + " " + std::to_string(shape.componentCount) + "\n";
        const int rows = std::string(shape.name) == "ro" ? 3 : 2;
        for (int row = 0; row < rows; ++row) {
            text += "  " + std::to_string(row * 8);
            for (int k = 0; k < shape.componentCount; ++k) text += " " + std::to_string(row + k) + ".5";
            text += "\n";
        }
    }
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ScriptReader, ReadsASmallScriptIntoItsTracks) {
    const ScriptRead read = readScript(smallScript(), "s.keys");
    ASSERT_TRUE(read.script) << read.problem;
    const Track& ro = read.script->tracks[0];
    EXPECT_EQ(ro.headerLine, 1);
    ASSERT_EQ(ro.keys.size(), 3u);
    EXPECT_EQ(ro.keys[2].time, 16.0f);
    EXPECT_EQ(ro.keys[2].values[2], 4.5f);
    EXPECT_EQ(ro.keys[2].line, 4);
    EXPECT_EQ(read.script->tracks[20].keys.size(), 2u);
}

// Each broken text gives one line: the file, the line of the fault, and what is wrong.
TEST(ScriptReader, SaysTheLineAndWhatIsWrongForEachBrokenText) {
    struct Broken {
        const char* fault;
        std::string text;
        std::string line;  // "s.keys:N: what"
    };
    const std::string good = smallScript();
    const Broken cases[] = {
        {"an unknown track", replaced(good, "track ta 4", "track tb 4"), "s.keys:6: no track is named 'tb'"},
        {"a repeated track", replaced(good, "track ta 4", "track ro 3"),
         "s.keys:6: track 'ro' again (it starts at line 2)"},
        {"a missing track", replaced(good, "track shoutOut_fade 1\n  0 0.5\n  8 1.5\n", ""),
         "s.keys:62: track 'shoutOut_fade' is missing"},
        {"a wrong component count", replaced(good, "track ro 3", "track ro 4"),
         "s.keys:2: track 'ro' has 3 components, not '4'"},
        {"a track line without its count", replaced(good, "track ro 3", "track ro"),
         "s.keys:2: a track line is 'track NAME COMPONENTS'"},
        {"too few values", replaced(good, "  8 1.5 2.5 3.5\n", "  8 1.5 2.5\n"),
         "s.keys:4: a row of 'ro' is a time and 3 values, not 2"},
        {"too many values", replaced(good, "  8 1.5 2.5 3.5\n", "  8 1.5 2.5 3.5 4.5\n"),
         "s.keys:4: a row of 'ro' is a time and 3 values, not 4"},
        {"times going backwards", replaced(good, "  8 1.5 2.5 3.5\n", "  -1 1.5 2.5 3.5\n"),
         "s.keys:4: the time '-1' comes before the row above's (0)"},
        {"a value that is no number", replaced(good, "  8 1.5 2.5 3.5\n", "  8 1.5 two 3.5\n"),
         "s.keys:4: 'two' is not a number"},
        {"a value out of single precision's range", replaced(good, "  8 1.5 2.5 3.5\n", "  8 1.5 1e39 3.5\n"),
         "s.keys:4: '1e39' is not a number"},
        {"an infinite value", replaced(good, "  8 1.5 2.5 3.5\n", "  8 1.5 inf 3.5\n"), "s.keys:4: 'inf' is not a number"},
        {"a time that is neither number nor cut", replaced(good, "  8 1.5 2.5 3.5\n", "  8+beat 1.5 2.5 3.5\n"),
         "s.keys:4: '8+beat' is not a time (a number, or T+step, T-frame, T+frame, T+frame+step)"},
        {"a cut without its time", replaced(good, "  8 1.5 2.5 3.5\n", "  +step 1.5 2.5 3.5\n"),
         "s.keys:4: '+step' is not a time (a number, or T+step, T-frame, T+frame, T+frame+step)"},
        {"a track without rows", replaced(good, "track ta 4\n  0 0.5 1.5 2.5 3.5\n  8 1.5 2.5 3.5 4.5\n", "track ta 4\n"),
         "s.keys:6: track 'ta' has no rows"},
        {"the last track without rows", replaced(good, "track shoutOut_fade 1\n  0 0.5\n  8 1.5\n", "track shoutOut_fade 1\n"),
         "s.keys:63: track 'shoutOut_fade' has no rows"},
        {"a row before any track", "0 1\n" + good, "s.keys:1: a row before the first 'track NAME COMPONENTS' line"},
        {"a text over the bound", good + std::string(kMostScriptBytes, '#'),
         "s.keys:1: the script is larger than 1048576 bytes, the most it may be"},
    };
    for (const Broken& c : cases) {
        const ScriptRead read = readScript(c.text, "s.keys");
        EXPECT_FALSE(read.script) << c.fault;
        EXPECT_EQ(read.problem, c.line) << c.fault;
    }
    EXPECT_TRUE(readScript(good, "s.keys").script);
}

// Comments, blank lines, tabs, Windows line ends and a missing last line break all read.
TEST(ScriptReader, ReadsCommentsTabsAndWindowsLineEnds) {
    std::string text = smallScript();
    text = replaced(text, "  8 1.5 2.5 3.5\n", "\t8\t1.5 2.5 3.5   # a comment with # in it\r\n\n# another\n");
    text.pop_back();  // no line break after the last row
    const ScriptRead read = readScript(text, "s.keys");
    ASSERT_TRUE(read.script) << read.problem;
    EXPECT_EQ(read.script->tracks[0].keys[1].values[2], 3.5f);
    EXPECT_EQ(read.script->tracks[20].keys[1].time, 8.0f);
}

// The words of a cut are the script's key times: the double-precision sum rounded once, as the demo keys them.
TEST(ScriptTimes, WordsReadAsTheKeyTimesAndWriteBackShortest) {
    struct TimeCase {
        const char* word;
        float time;
        const char* written;  // formatTime's word for it
    };
    using namespace keytime;
    const TimeCase cases[] = {
        {"46+step", plusStep(46), "46+step"},
        {"8-frame", minusFrame(8), "8-frame"},
        {"56+frame", plusFrame(56), "56+frame"},
        {"56+frame+step", plusFrameStep(56), "56+frame+step"},
        {"103.75+step", plusStep(103.75), "103.75+step"},
        {"0", 0.0f, "0"},
        {"95.75", 95.75f, "95.75"},
        {"280.00003", 280.0f + 0x1p-15f, "280.00003"},
        {"0.000016666667", 0.000016666667f, "1.6666667e-05"},
        {"0.016666668", plusFrame(0), "0+frame"},
        {"1e1", 10.0f, "10"},
    };
    for (const TimeCase& c : cases) {
        const std::optional<float> t = parseTime(c.word);
        ASSERT_TRUE(t) << c.word;
        EXPECT_EQ(bits(*t), bits(c.time)) << c.word;
        EXPECT_EQ(formatTime(c.time), c.written) << c.word;
    }
    for (const char* notATime : {"", "step", "8+", "8-step", "8+frame-step", "0x10", "8 ", "nan", "1e39+step"}) {
        EXPECT_FALSE(parseTime(notATime)) << "'" << notATime << "'";
    }
}

// Any finite float written as a time or a value reads back as the same float.
TEST(ScriptTimes, EveryFloatWrittenReadsBackAsItself) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    std::uniform_real_distribution<float> scriptTime(0.0f, 290.0f);
    for (int i = 0; i < 20000; ++i) {
        const float value = std::bit_cast<float>(anyBits(random));
        if (std::isfinite(value)) {
            EXPECT_EQ(bits(*parseValue(formatValue(value))), bits(value)) << formatValue(value);
            EXPECT_EQ(bits(*parseTime(formatTime(value))), bits(value)) << formatTime(value);
        }
        const float t = scriptTime(random);
        EXPECT_EQ(bits(*parseTime(formatTime(t))), bits(t)) << formatTime(t);
    }
    EXPECT_EQ(bits(*parseValue(formatValue(-0.0f))), bits(-0.0f));
}

TEST(ScriptWriter, WritesTheDemosScriptBackByteForByte) {
    const std::string path = std::string(ORVANTH_SOURCE_DIR) + "/animation/script.keys";
    const std::string text = test::readFile(path);
    const ScriptRead read = readScriptFile(path);
    ASSERT_TRUE(read.script) << read.problem;
    EXPECT_EQ(writeScript(*read.script, read.script->tracks), text);
}

TEST(ScriptWriter, WritesASmallScriptWithWindowsLineEndsBackByteForByte) {
    // With the byte-order mark some editors write first, and Windows line ends.
    std::string text = "\xEF\xBB\xBF" + replaced(smallScript(), "\n", "\r\n") + "  # trailing words\n\n";
    const ScriptRead read = readScript(text, "s.keys");
    ASSERT_TRUE(read.script) << read.problem;
    EXPECT_EQ(writeScript(*read.script, read.script->tracks), text);
}

// The lines of `text`, cut at line breaks.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void expectSameKeys(const Tracks& a, const Tracks& b) {
    for (int track = 0; track < kScriptTrackCount; ++track) {
        SCOPED_TRACE(kTrackShapes[track].name);
        ASSERT_EQ(a[track].keys.size(), b[track].keys.size());
        for (std::size_t i = 0; i < a[track].keys.size(); ++i) {
            EXPECT_EQ(bits(a[track].keys[i].time), bits(b[track].keys[i].time)) << "key " << i;
            for (int k = 0; k < kTrackShapes[track].componentCount; ++k) {
                EXPECT_EQ(bits(a[track].keys[i].values[k]), bits(b[track].keys[i].values[k])) << "key " << i;
            }
        }
    }
}

// A key moved in the demo's script changes its own row and nothing else; the row keeps its comment and its
// columns, and the text reads back as the keys written.
TEST(ScriptWriter, AnEditedKeyChangesItsOwnRowAlone) {
    const std::string path = std::string(ORVANTH_SOURCE_DIR) + "/animation/script.keys";
    const ScriptRead read = readScriptFile(path);
    ASSERT_TRUE(read.script) << read.problem;
    const Script& script = *read.script;
    Tracks edited = script.tracks;
    std::vector<Key>& ta = edited[1].keys;
    const auto stepPair = [](const Key& k) { return k.time == 280.0f + 0x1p-15f; };
    ASSERT_EQ(std::count_if(ta.begin(), ta.end(), stepPair), 1);
    Key& key = *std::find_if(ta.begin(), ta.end(), stepPair);  // "280.00003  0  0  24.5  0  # a step pair: ..."
    key.values[1] = 0.125f;
    key.time = std::nextafter(key.time, 1000.0f);
    const std::string written = writeScript(script, edited);

    const std::vector<std::string> before = linesOf(writeScript(script, script.tracks));
    const std::vector<std::string> after = linesOf(written);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (static_cast<int>(i) == key.line) continue;
        EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    }
    const std::string& row = after[static_cast<std::size_t>(key.line)];
    EXPECT_EQ(before[static_cast<std::size_t>(key.line)],
              "  280.00003      0      0  24.5     0  # a step pair: floats near 280 are 2^-15 apart");
    EXPECT_EQ(row, "  280.00006      0  0.125  24.5     0  # a step pair: floats near 280 are 2^-15 apart");

    const ScriptRead again = readScript(written, "edited.keys");
    ASSERT_TRUE(again.script) << again.problem;
    expectSameKeys(again.script->tracks, edited);
}

// Keys added and removed: a new key lands after the key before it, a removed row goes, a changed row keeps its
// layout; the text reads back as exactly the keys written.
TEST(ScriptWriter, AddedAndRemovedKeysReadBackAsWritten) {
    const ScriptRead read = readScript(smallScript(), "s.keys");
    ASSERT_TRUE(read.script) << read.problem;
    Tracks edited = read.script->tracks;
    Key added;
    added.time = keytime::plusStep(8);
    added.values = {0.1f, -2.0f, 1e-7f, 0.0f};
    edited[0].keys.insert(edited[0].keys.begin() + 2, added);  // between ro's second and third rows
    Key first = added;
    first.time = -1.0f;
    edited[1].keys.insert(edited[1].keys.begin(), first);  // before ta's first row
    edited[2].keys.erase(edited[2].keys.begin());           // orvanth_pos_scale's first row
    const std::string written = writeScript(*read.script, edited);
    const std::vector<std::string> lines = linesOf(written);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "  8+step 0.1 -2 1e-07") << written;
    EXPECT_EQ(lines[5], "  16 2.5 3.5 4.5");
    EXPECT_EQ(lines[7], "  -1 0.1 -2 1e-07 0");
    const ScriptRead again = readScript(written, "edited.keys");
    ASSERT_TRUE(again.script) << again.problem;
    expectSameKeys(again.script->tracks, edited);
}

TEST(ScriptReader, RefusesAFileThatIsMissingOrNoRegularFile) {
    const std::string folder = std::string(ORVANTH_SOURCE_DIR) + "/animation";
    EXPECT_EQ(readScriptFile(folder).problem, folder + ": not a regular file");
    EXPECT_EQ(readScriptFile(folder + "/none.keys").problem, folder + "/none.keys: no such file");
}

}  // namespace
}  // namespace orvanth::script

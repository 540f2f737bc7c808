// The demo's script as built: the track table against the programs' declarations and its key tables, the shape of
// every key table, and the content at the moments the picture depends on (fades, greeting cells, cuts, pulses, the
// hold after the last key).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/key_times.h"
#include "animation/parameter_tracks.h"
#include "shaders/shader_texts.h"
#include "tests/support/frozen_script/frozen_tables.h"

namespace orvanth {
namespace {

// Checks the built track table by reading its raw rows and by evaluating it at chosen times. The
// enumerators are indexes into kParameterTracks, so their order has to follow that table's, and
// the bounds table further down relies on the same order. The small accessors below turn an index
// or a row number into a track, a time or a value, and the tests use them instead of doing pointer
// arithmetic themselves. The table tests look at names, sizes and row times, while the script
// tests evaluate tracks and scan them in 1 ms steps for jumps. Nothing is modified, so the tests
// can run in any order.
enum Track {
    kRo, kTa, kOrvanthPosScale, kOrvanthRotAll, kOrvanthRot12, kOrvanthSize123, kOrvanthTongue, kOrvanthReps12,
    kOrvanthRgb, kPrim2PosScale, kPrim2Rot, kPrim2Mix, kPrim2Rgb, kBloomAmnt, kFuzzTolerance, kGlitchAmount,
    kIntroShoutOut, kFadeColor, kOrvanthTransform, kOrvanthMod1, kShoutOutFade,
};

const ParameterTrack& trackAt(int i) { return kParameterTracks[static_cast<std::size_t>(i)]; }
// Evaluates the whole track and picks one component, so `component` has to be below the track's
// componentCount.
float valueAt(int track, float t, int component = 0) { return EvaluateTrack(trackAt(track), t).values[component]; }
// A row is its time followed by componentCount values, hence the stride of componentCount + 1.
// With three components, row 2 starts at float 8, its time is there and its values are at 9 to 11.
// The row number isn't checked, so callers keep it below keyCount.
const float* rowOf(const ParameterTrack& track, int row) { return track.keys + row * (track.componentCount + 1); }
float rowTime(const ParameterTrack& track, int row) { return rowOf(track, row)[0]; }

// Sample times 1 ms apart, computed from the millisecond count so that they do not drift.
float millis(long ms) { return static_cast<float>(static_cast<double>(ms) / 1000.0); }

TEST(KeyTimes, RoundToTheStatedSinglePrecisionValues) {
    using namespace keytime;
    // `written` only labels a failure, `built` comes from the helpers or from plain arithmetic,
    // and `stated` is the decimal literal it has to equal.
    struct TimeCase {
        const char* written;
        float built;
        float stated;
    };
    // A step is 2^-16 s, about 0.000015, which is the spacing of floats between 128 and 256. From
    // 256 on the spacing is 2^-15, so 280 + 2^-16 would round back to 280; that is why the last
    // case uses the wider step.
    const TimeCase cases[] = {
        {"f", plusFrame(0), 0.016666668f},     {"8 + f", plusFrame(8), 8.016666f},
        {"64 - f", minusFrame(64), 63.983334f}, {"236 - f", minusFrame(236), 235.98334f},
        {"46 + s", plusStep(46), 46.000015f},  {"216 + s", plusStep(216), 216.00002f},
        {"56 + f + s", plusFrameStep(56), 56.01668f}, {"128 + f + s", plusFrameStep(128), 128.01668f},
        {"280 + 2^-15", 280.0f + 0x1p-15f, 280.00003f},
    };
    // Compares exactly and not within a few ulps, because a step pair is itself no wider than one
    // or a few ulps at these times.
    for (const TimeCase& c : cases) EXPECT_EQ(c.built, c.stated) << c.written;

    // The three literal times are the floats nearest to what they stand for.
    const double exactTimes[] = {1.0 / 60000.0, 87.98335, 280.0 + 0x1p-15};
    // Same order as exactTimes: the loop pairs the two arrays by index.
    const float literals[] = {0.000016666667f, 87.98335f, 280.00003f};
    // A literal is the nearest float if both of its neighbours lie further from the exact time.
    // Checking the two neighbours is enough, since any other float is further away still.
    for (int i = 0; i < 3; ++i) {
        const float below = std::nextafter(literals[i], 0.0f);
        const float above = std::nextafter(literals[i], 1000.0f);
        // The exact time is a double, so the subtraction is done in double and keeps differences
        // far smaller than one float step.
        const double error = std::abs(literals[i] - exactTimes[i]);
        EXPECT_LT(error, std::abs(below - exactTimes[i])) << literals[i];
        EXPECT_LT(error, std::abs(above - exactTimes[i])) << literals[i];
    }
}

// A parameter uniform some program declares: its name and how many floats its type holds.
struct DeclaredParameter {
    std::string name;
    int componentCount;
};

// The float and vector uniforms the fragment programs declare, leaving out the two the render passes set themselves
// (the clock and the output size) and any name declared again by a later program.
std::vector<DeclaredParameter> parametersTheProgramsDeclare() {
    // Group 1 is the type and group 2 the name. The pattern takes one name per declaration and
    // goes straight from the type to the name to the semicolon, so samplers, arrays and lists of
    // names don't match.
    const std::regex declaration(R"(\buniform\s+(float|vec2|vec3|vec4)\s+(\w+)\s*;)");
    std::vector<DeclaredParameter> declared;
    for (const char* program : shaders::fragmentProgramsInPassOrder()) {
        // The regex iterators and their matches point into this string, so it has to stay alive
        // for the whole inner loop.
        const std::string text(program);
        // A default-constructed regex iterator is the end marker.
        const auto end = std::sregex_iterator();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != end; ++it) {
            const std::string type = (*it)[1];
            const std::string name = (*it)[2];
            if (name == "timerCHOP" || name == "uTDOutputInfo") continue;
            // The first declaration of a name wins. A later program that declares it again adds
            // nothing, and its type isn't compared with the first.
            const bool known = std::any_of(declared.begin(), declared.end(),
                                           [&](const DeclaredParameter& d) { return d.name == name; });
            // The fourth character of a vector type is its size: for "vec3", '3' - '0' gives 3.
            // The test for "float" has to come first, as that word has a letter there.
            if (!known) declared.push_back({name, type == "float" ? 1 : type[3] - '0'});
        }
    }
    return declared;
}

// Every parameter a program declares is driven by exactly one track, with as many components as the uniform holds
// (the passes look the uniforms up by the tracks' names), and no two tracks drive the same name.
TEST(TrackTable, DrivesEveryParameterTheProgramsDeclareWithItsComponentCount) {
    const std::vector<DeclaredParameter> declared = parametersTheProgramsDeclare();
    // With an empty list the loop below would pass without checking anything, for instance if the
    // pattern stopped matching the programs' style.
    ASSERT_FALSE(declared.empty()) << "no parameter uniform found in the programs";
    for (const DeclaredParameter& parameter : declared) {
        SCOPED_TRACE(parameter.name);
        const auto driving = [&](const ParameterTrack& track) { return parameter.name == track.name; };
        // Asserts rather than expects, because find_if on the next line would return the end
        // iterator for a missing track and that must not be dereferenced.
        ASSERT_EQ(std::count_if(kParameterTracks.begin(), kParameterTracks.end(), driving), 1);
        const auto track = std::find_if(kParameterTracks.begin(), kParameterTracks.end(), driving);
        EXPECT_EQ(track->componentCount, parameter.componentCount);
    }
    for (const ParameterTrack& track : kParameterTracks) {
        // Wrapping one side in std::string compares the text of the names and not their addresses.
        // The track also matches itself, so a count of 1 means the name is unique.
        const auto sameName = [&](const ParameterTrack& other) { return std::string(track.name) == other.name; };
        EXPECT_EQ(std::count_if(kParameterTracks.begin(), kParameterTracks.end(), sameName), 1) << track.name;
    }
}

// The tables built from script.keys are the tables the demo was keyed with, float for float (their bits), each
// track reading its own whole table.
TEST(TrackTable, BuiltFromTheScriptEqualsTheFrozenTablesBitForBit) {
    const auto tables = frozen::tables();
    for (std::size_t i = 0; i < kParameterTracks.size(); ++i) {
        const ParameterTrack& track = kParameterTracks[i];
        SCOPED_TRACE(track.name);
        const std::size_t size = static_cast<std::size_t>(track.keyCount) * (track.componentCount + 1);
        ASSERT_EQ(size, tables[i].size());
        for (std::size_t k = 0; k < size; ++k) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(track.keys[k]), std::bit_cast<std::uint32_t>(tables[i][k]))
                << "float " << k << ": " << track.keys[k] << " where the frozen table has " << tables[i][k];
        }
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(kParameterTracks[j].keys, track.keys) << "shares a table";
    }
}

// The script covers the demo from its first frame, and every table ends by the demo's end at 290 s.
TEST(TrackTable, EveryTrackIsKeyedFromTheFirstFrameAndEndsByTheDemosEnd) {
    // The first key may lie at 0 or as late as one frame, 1/60 s. Before its first key a track
    // gives its first row, so the opening frame has a value either way. Looking at the last row
    // alone is enough for the end, as the times never decrease.
    for (const ParameterTrack& track : kParameterTracks) {
        EXPECT_GE(rowTime(track, 0), 0.0f) << track.name;
        EXPECT_LE(rowTime(track, 0), keytime::plusFrame(0)) << track.name;
        EXPECT_LE(rowTime(track, track.keyCount - 1), 290.0f) << track.name;
    }
}

TEST(KeyTables, TimesNeverDecreaseAndJumpsAreStepPairs) {
    for (const ParameterTrack& track : kParameterTracks) {
        SCOPED_TRACE(track.name);
        for (int row = 1; row < track.keyCount; ++row) {
            const float before = rowTime(track, row - 1);
            const float after = rowTime(track, row);
            // Stops the test at the first row out of order, since the gap computed next would be
            // negative.
            ASSERT_LE(before, after) << "row " << row;
            // The two times of a step pair are so close that their float difference is exact,
            // which lets the gap be compared with == below.
            const float gap = after - before;
            const float* a = rowOf(track, row - 1) + 1;
            const float* b = rowOf(track, row) + 1;
            // A gap of 1 ms or more counts as a ramp, and a short gap between equal rows changes
            // nothing. What remains is a jump. Two rows at the very same time with different
            // values also get past this line, and then fail because a gap of 0 is no step pair.
            if (gap >= 0.001f || std::equal(a, a + track.componentCount, b)) continue;
            // Jumps are written 2^-16 s wide, 2^-15 s where floats are that coarse, and once 1/60000 s after 0.
            const bool stepPair = gap == 0x1p-16f || (before == 280.0f && gap == 0x1p-15f) ||
                                  (before == 0.0f && after == 0.000016666667f);
            EXPECT_TRUE(stepPair) << "rows " << row - 1 << " and " << row << " are " << gap << " s apart at "
                                  << before;
        }
    }
}

TEST(KeyTables, EveryValueStaysWithinItsTracksBounds) {
    // Both ends are inclusive. There is room for four components; a track with fewer leaves the
    // rest zero, and the loop never reads them.
    struct Bounds {
        float low[4];
        float high[4];
    };
    // Row i belongs to track i. A track added without a row here gets bounds of zero, and so fails
    // as soon as one of its keys isn't zero. Equal low and high values pin a component to a
    // constant, as for the all-ones colour.
    const Bounds bounds[kTrackCount] = {
        {{-15.05f, -5, 0}, {10.7f, 14.2f, 54.5f}},                     // ro
        {{-26.3f, -10.3f, 0, 0}, {59.2f, 2.1f, 24.5f, 0.98f}},         // ta
        {{0, 0, 0, -0.6f}, {0, 0, 0, 0.5f}},                           // orvanth_pos_scale
        {{1, 1}, {1, 1}},                                              // orvanth_rot_all
        {{-1, 0.5f, 0.5f, 0.5f}, {1.5f, 1, 0.5f, 0.5f}},               // orvanth_rot_1_2
        {{-0.1f, 0, 0}, {11.9f, 7.3f, 8}},                             // orvanth_size_1_2_3
        {{0.4f, 0.3f}, {1, 1}},                                        // orvanth_tongue
        {{3, 3}, {3, 6}},                                              // orvanth_reps_1_2
        {{1, 1, 1}, {1, 1, 1}},                                        // orvanth_rgb
        {{-12.9f, -4.3f, 0, 0}, {3.5f, 60, 29.93f, 0}},                // prim_2_pos_scale
        {{0, 0, 0, 0}, {3.86f, 4.9f, 0, 0}},                           // prim_2_rot
        {{0, 0, 0, 0}, {0, 0, 0, 0}},                                  // prim_2_mix
        {{0, 0, 0}, {0, 0, 0}},                                        // prim_2_rgb
        {{0}, {1}},                                                    // bloom_amnt
        {{0}, {0}},                                                    // fuzz_tolerance
        {{0}, {0}},                                                    // glitch_amount
        {{0, 0}, {5, 1}},                                              // intro_shoutOut
        {{0}, {1}},                                                    // fade_color
        {{0}, {0.6f}},                                                 // orvanth_transform
        {{0}, {0.3f}},                                                 // orvanth_mod_1
        {{0}, {1.5f}},                                                 // shoutOut_fade
    };
    for (int i = 0; i < kTrackCount; ++i) {
        const ParameterTrack& track = trackAt(i);
        for (int row = 0; row < track.keyCount; ++row) {
            for (int k = 0; k < track.componentCount; ++k) {
                // The 1 skips the row's time.
                const float v = rowOf(track, row)[1 + k];
                EXPECT_GE(v, bounds[i].low[k]) << track.name << " row " << row << " component " << k;
                EXPECT_LE(v, bounds[i].high[k]) << track.name << " row " << row << " component " << k;
            }
        }
    }
}

TEST(Script, GivesTheScriptedValuesAtKeyMoments) {
    // A tolerance of 0 demands the exact float. It is used where the expected value comes out
    // exactly, such as held values and fractions like 9/16.
    struct Moment {
        const char* what;
        int track;
        float t;
        int component;
        float expected;
        float tolerance;
    };
    // Times one millisecond to either side of a jump are well clear of the step pair, which is at
    // most 2^-15 s wide. At exactly 230 s the old cell still shows, because the first row of the
    // pair carries the old value. The fade values 0, 0.5 and 0.5625 at 0, 8 and 9 s lie on one
    // line rising by 1/16 per second, and 5.95 is half of the 11.9 peak at 99 s.
    const Moment moments[] = {
        {"black at the start", kFadeColor, 0, 0, 0, 0},
        {"overlay hidden at the start", kShoutOutFade, 0, 0, 1.5f, 0},
        {"a track keyed from one frame gives its first row before it", kOrvanthMod1, 0, 0, 0.3f, 0},
        {"half faded in", kFadeColor, 8, 0, 0.5f, 0},
        {"cell 0 half dissolved in", kShoutOutFade, 4, 0, 0.75f, 0},
        {"cell 0 fully shown", kShoutOutFade, 9, 0, 0, 0},
        {"fading in at 9 s", kFadeColor, 9, 0, 0.5625f, 0},
        {"the first bound halfway down its pulse", kOrvanthSize123, 99.5f, 0, 5.95f, 0.01f},
        {"one ms before the cut at 46 s", kRo, 45.999f, 2, 29.44f, 0.01f},
        {"one ms after the cut at 46 s", kRo, 46.001f, 2, 22.6f, 0.01f},
        {"cell index before the greetings", kIntroShoutOut, 216, 0, 0, 0},
        {"cell 1 a millisecond later", kIntroShoutOut, 216.001f, 0, 1, 0},
        {"cell 1 up to 230 s", kIntroShoutOut, 230, 0, 1, 0},
        {"cell 2 just after 230 s", kIntroShoutOut, 230.001f, 0, 2, 0},
        {"cell 5 after 254 s", kIntroShoutOut, 254.001f, 0, 5, 0},
        {"greetings half dissolved in", kShoutOutFade, 219, 0, 0.55f, 1e-6f},
        {"dimming to black", kFadeColor, 261, 0, 0.45f, 1e-6f},
        {"sculpture scale before its flip", kOrvanthPosScale, 216, 3, 0.5f, 0},
        {"sculpture scale a millisecond after", kOrvanthPosScale, 216.001f, 3, -0.6f, 0},
        {"transform before its snap at 104 s", kOrvanthTransform, 103.999f, 0, 0.6f, 0.001f},
        {"transform after its snap at 104 s", kOrvanthTransform, 104.001f, 0, 0, 0.001f},
        {"faceted pair out of the scene", kPrim2PosScale, 192.001f, 1, 60, 0.01f},
        {"ro after the last key", kRo, 300, 0, 0, 0},
        {"", kRo, 300, 1, -2.1f, 0},
        {"", kRo, 300, 2, 5.8f, 0},
        {"black after the end", kFadeColor, 300, 0, 0, 0},
        {"overlay hidden after the end", kShoutOutFade, 300, 0, 1, 0},
        {"look-at point at rest", kTa, 290, 3, 0, 0},
        {"scale negative at the end", kOrvanthPosScale, 290, 3, -0.6f, 0},
        {"last cell at the end", kIntroShoutOut, 290, 0, 5, 0},
    };
    for (const Moment& m : moments) {
        // The message adds the track's name and the time, so the rows with an empty label can
        // still be told apart.
        EXPECT_NEAR(valueAt(m.track, m.t, m.component), m.expected, m.tolerance)
            << m.what << ": " << trackAt(m.track).name << " at " << m.t;
    }
}

TEST(Script, HoldsEveryParameterAfterItsLastKey) {
    for (const ParameterTrack& track : kParameterTracks) {
        const float* last = rowOf(track, track.keyCount - 1);
        // 290 s is at or after the last key of each track, so all three times must give the last
        // row unchanged, even one far beyond the demo.
        for (const float t : {290.0f, 300.0f, 1e6f}) {
            const TrackValue value = EvaluateTrack(track, t);
            for (int k = 0; k < track.componentCount; ++k) EXPECT_EQ(value.values[k], last[1 + k]) << track.name;
        }
    }
}

TEST(Script, IsBlackWithTheOverlayHiddenFrom262Seconds) {
    // Counts in whole milliseconds and converts for each sample, 153 samples in all, so the last
    // one is exactly 300 s.
    for (long ms = 262000; ms <= 300000; ms += 250) {
        EXPECT_EQ(valueAt(kFadeColor, millis(ms)), 0.0f) << millis(ms);
        // From 1 upwards the overlay is hidden, so this is a lower bound: the script uses 1.5 at
        // the start and 1 at the end.
        EXPECT_GE(valueAt(kShoutOutFade, millis(ms)), 1.0f) << millis(ms);
    }
}

TEST(Script, KeepsTheFacetedPairOutOfReachAfter192Seconds) {
    // Starts one millisecond after 192 s, past the step at that time. Component 1 is the height,
    // which is 60 when the pair is out of the scene; 59 leaves a margin.
    for (long ms = 192001; ms <= 300000; ms += 250) EXPECT_GT(valueAt(kPrim2PosScale, millis(ms), 1), 59.0f);
}

// Start times of the 1 ms intervals over which any listed component of the track changes by more than
// `threshold`, scanning [from, to] seconds.
std::vector<float> jumpTimes(int track, std::vector<int> components, long fromMs, long toMs, float threshold) {
    std::vector<float> jumps;
    TrackValue previous = EvaluateTrack(trackAt(track), millis(fromMs));
    // The last interval ends at toMs. A step pair written at t lies inside the interval that
    // starts at t, so a scan that has to catch a step at its end must run 1 ms past it.
    for (long ms = fromMs; ms < toMs; ++ms) {
        const TrackValue next = EvaluateTrack(trackAt(track), millis(ms + 1));
        const bool jumped = std::any_of(components.begin(), components.end(), [&](int k) {
            return std::abs(next.values[k] - previous.values[k]) > threshold;
        });
        if (jumped) jumps.push_back(millis(ms));
        // Carries the sample over, so each time is evaluated once.
        previous = next;
    }
    return jumps;
}

// Each listed time must fall in one reported 1 ms interval, and nothing else may be reported.
void expectJumpsAt(const std::vector<float>& jumps, const std::vector<float>& expected) {
    // Compares the counts first and stops on a mismatch, because the loop indexes both lists
    // together. Both have to be in ascending order.
    ASSERT_EQ(jumps.size(), expected.size()) << "jumps found at " << ::testing::PrintToString(jumps);
    for (std::size_t i = 0; i < jumps.size(); ++i) {
        // The expected time lies in [jump, jump + 1 ms). For a jump at 128.016667 s the scan
        // reports 128.016, and 128.017 is already past it.
        EXPECT_LE(jumps[i], expected[i]);
        EXPECT_GT(jumps[i] + 0.001f, expected[i]) << "expected a jump at " << expected[i];
    }
}

TEST(Script, CutsTheCameraOnlyAtTheScriptedTimes) {
    // Scans the camera position only, all three components over the full 290 s. A move that is
    // quick but still a ramp stays unreported as long as it covers at most 0.05 per millisecond.
    expectJumpsAt(jumpTimes(kRo, {0, 1, 2}, 0, 290000, 0.05f),
                  {46, 84, 96, 99, 100, 103, 103.75f, 104, 107, 112, 120, 128, 136, 144, 160, 168, 176, 216});
}

TEST(Script, StepsTheGreetingCellAtTheScriptedTimes) {
    // The index moves in whole numbers, so half a step separates a change of cell from a held
    // value.
    expectJumpsAt(jumpTimes(kIntroShoutOut, {0}, 0, 290000, 0.5f), {216, 230, 238, 246, 254});
}

// `time` is the first row of the step pair, where the bound is still at rest; `peak` is the value
// of the second row.
struct Pulse {
    float time;
    float peak;
    float back;  // when the bound is back at rest
};

TEST(Script, PulsesTheFirstBoundOnTheBeatsOfTheFirstPhase) {
    const Pulse pulses[] = {
        {99, 11.9f, 100},       {103, 10.3f, 103.75f},  {103.75f, 10.3f, 104.5f}, {107, 6.1f, 108},
        {111, 6.1f, 111.75f},   {111.75f, 6.1f, 112},   {115, 10.3f, 116},        {119, 6.1f, 120},
        {120, 5.4f, 123},       {123, 6.1f, 124},       {127, 6.2f, 127.75f},     {127.75f, 5.4f, 128},
    };
    std::vector<float> times;
    for (const Pulse& p : pulses) {
        times.push_back(p.time);
        // plusStep gives the very time of the pair's second row, so the peak comes back unblended
        // and can be compared exactly.
        EXPECT_EQ(valueAt(kOrvanthSize123, keytime::plusStep(p.time)), p.peak) << "pulse at " << p.time;
        // Where the next pulse starts at `back`, as at 103.75 s, this reads the first row of that
        // pulse's pair, which still holds the rest value.
        EXPECT_NEAR(valueAt(kOrvanthSize123, p.back), 0.0f, 0.1f) << "pulse at " << p.time;
    }
    // A third of the way down the pulse of 103.75 s: 0.25 s of a 0.75 s fall from 10.3 leaves 10.3
    // * 2/3, about 6.87.
    EXPECT_NEAR(valueAt(kOrvanthSize123, 104), 6.87f, 0.01f);
    // Ends 1 ms before 128 s to leave out the step into the next phase. The steepest fall listed,
    // 6.1 in a quarter second, is about 0.024 per millisecond and stays far below the threshold.
    expectJumpsAt(jumpTimes(kOrvanthSize123, {0}, 96000, 127999, 0.3f), times);
}

// Pulses of the second beat phase: each peaks within [low, high] and is back at rest (at most `rest`) a second
// later or by the next pulse, whichever comes first.
void expectPulses(int component, const std::vector<float>& times, float low, float high, float rest,
                  const std::vector<float>& risesOverAQuarterSecond) {
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The lookup compares floats exactly, which works because the same literals are used in
        // both lists.
        const bool rises = std::find(risesOverAQuarterSecond.begin(), risesOverAQuarterSecond.end(), times[i]) !=
                           risesOverAQuarterSecond.end();
        // A step pair's second row lies exactly 2^-16 s after the first.
        const float peak = valueAt(kOrvanthSize123, times[i] + (rises ? 0.25f : 0x1p-16f), component);
        EXPECT_GE(peak, low) << "pulse at " << times[i];
        EXPECT_LE(peak, high) << "pulse at " << times[i];
        // The last pulse has no successor, so the end of the phase at 160 s takes its place.
        const float next = i + 1 < times.size() ? times[i + 1] : 160.0f;
        const float settled = std::min(times[i] + 1.0f, next);
        // A pulse still under way at 160 s runs into the step to the next phase, so its rest isn't
        // checked. The one at 159.75 s is such a case.
        if (settled < 160.0f) {
            EXPECT_LE(valueAt(kOrvanthSize123, settled, component), rest) << "pulse at " << times[i];
        }
    }
}

TEST(Script, PulsesTheFirstAndThirdBoundsOnTheBeatsOfTheSecondPhase) {
    const std::vector<float> xPulses = {131, 135, 135.75f, 139, 143, 143.75f, 147, 151, 151.75f, 155, 158.5f, 159,
                                        159.75f};
    // The two pulses listed last climb to their peak over 0.25 s instead of stepping, so their
    // peak is read there and not one step after the start.
    expectPulses(0, xPulses, 2.3f, 3.8f, 1.9f, {155, 159.75f});
    std::vector<float> xSteps = {128};  // the step from rest at 0 to 1.9
    for (const float t : xPulses) {
        // A slow rise of roughly 2 units in 250 ms is about 0.01 per millisecond, far below the
        // 0.3 threshold, so these two pulses don't appear as jumps.
        if (t != 155 && t != 159.75f) xSteps.push_back(t);
    }
    xSteps.push_back(160);  // the step to the calm phase
    // The scan runs to 160.001 s so that it includes the interval holding the step at 160 s.
    expectJumpsAt(jumpTimes(kOrvanthSize123, {0}, 128000, 160001, 0.3f), xSteps);

    // Unlike the first bound, this one has no entries for 128 and 160 s: the test thereby also
    // demands that it doesn't jump there.
    const std::vector<float> zPulses = {keytime::plusFrame(128), 128.25f, 136, 136.25f, 144, 144.25f, 147.25f, 148,
                                        148.25f, 152, 152.25f, 153.5f, 154.5f, 155.25f, 156, 156.25f, 157.5f};
    expectPulses(2, zPulses, 6.6f, 8.0f, 6.1f, {});
    expectJumpsAt(jumpTimes(kOrvanthSize123, {2}, 128000, 160001, 0.3f), zPulses);
}

}  // namespace
}  // namespace orvanth

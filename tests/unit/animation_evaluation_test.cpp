// The evaluation rule on small fixture tables: clamping, first-match scan, rows of equal time, step pairs and the
// single-precision order of operations.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "animation/parameter_tracks.h"

namespace orvanth {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A row is its time followed by the components, so 9 floats with 2 components make 9 / 3 = 3 rows.
// The track points into `keys`, which has to outlive it.
ParameterTrack fixtureTrack(int componentCount, const std::vector<float>& keys) {
    return ParameterTrack{"fixture", componentCount, static_cast<int>(keys.size()) / (componentCount + 1),
                          keys.data()};
}

// One single-precision operation each: a float difference, product or sum is exact in double, so rounding the
// double result once gives the correctly rounded float result.
float ruleValue(float a, float b, float f) {
    // The cast after each step forces a rounding there, so no step can be fused with the next or
    // carry extra digits into it.
    const float difference = static_cast<float>(static_cast<double>(b) - static_cast<double>(a));
    const float scaled = static_cast<float>(static_cast<double>(difference) * static_cast<double>(f));
    return static_cast<float>(static_cast<double>(scaled) + static_cast<double>(a));
}

// A quotient is not exact in double, but double has enough spare bits that rounding it again still
// gives the correctly rounded float. The two key times must differ.
float segmentFraction(float t, float t0, float t1) {
    const float num = static_cast<float>(static_cast<double>(t) - static_cast<double>(t0));
    const float den = static_cast<float>(static_cast<double>(t1) - static_cast<double>(t0));
    return static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
}

struct Case {
    const char* what;
    float t;
    std::vector<float> expected;
};

TEST(EvaluateTrack, ClampsOutsideTheKeyedSpanAndInterpolatesInside) {
    const std::vector<float> keys = {
        2.0f, 1.0f, 10.0f,   //
        4.0f, 3.0f, 30.0f,   //
        8.0f, -5.0f, 30.0f,  //
    };
    const ParameterTrack track = fixtureTrack(2, keys);
    // At t = 5 the fraction is (5 - 4) / (8 - 4) = 0.25, so the first component is 3 + 0.25 * (-5
    // - 3) = 1, while the second stays 30 because both ends hold 30. All these numbers are exact
    // in float, hence no tolerance.
    const Case cases[] = {
        {"long before the first key", -kInf, {1.0f, 10.0f}},
        {"before the first key", 0.0f, {1.0f, 10.0f}},
        {"at the first key", 2.0f, {1.0f, 10.0f}},
        {"halfway through the first segment", 3.0f, {2.0f, 20.0f}},
        {"on the inner key", 4.0f, {3.0f, 30.0f}},
        {"a quarter into the second segment", 5.0f, {1.0f, 30.0f}},
        {"at the last key", 8.0f, {-5.0f, 30.0f}},
        {"after the last key", 300.0f, {-5.0f, 30.0f}},
        {"long after the last key", kInf, {-5.0f, 30.0f}},
    };
    for (const Case& c : cases) {
        const TrackValue value = EvaluateTrack(track, c.t);
        EXPECT_EQ(value.values[0], c.expected[0]) << c.what;
        EXPECT_EQ(value.values[1], c.expected[1]) << c.what;
    }
}

TEST(EvaluateTrack, GivesAnInnerKeysValuesBitForBit) {
    // Values that no interpolation between their neighbours would land on exactly.
    const std::vector<float> keys = {
        0.0f, 0.1f, -7.3f, 1e-3f, 5.9f,          //
        1.0f, 0.7f, 13.37f, 2.2e-7f, 0.33333334f,  //
        3.0f, 0.2f, 0.9f, 4.0f, -1.1f,           //
    };
    const ParameterTrack track = fixtureTrack(4, keys);
    // At the start of a segment the fraction is 0 and a + 0 gives the key back exactly. Treating
    // the key as the end of the segment before would compute a + (b - a), which may round to a
    // neighbouring float.
    const TrackValue value = EvaluateTrack(track, 1.0f);
    for (int k = 0; k < 4; ++k) {
        // Bits are compared because == takes -0 and +0 as equal. A row is 5 floats, so 5 + 1 + k
        // skips row 0 and the time of row 1.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value.values[k]), std::bit_cast<std::uint32_t>(keys[5 + 1 + k]))
            << "component " << k;
    }
}

TEST(EvaluateTrack, RoundsDifferenceProductAndSumSeparately) {
    const std::vector<float> keys = {2.0f, 0.3f, 5.0f, 5.9f};
    const ParameterTrack track = fixtureTrack(1, keys);
    const float t = 3.7f;
    const float f = segmentFraction(t, 2.0f, 5.0f);
    const float expected = ruleValue(0.3f, 5.9f, f);
    // The fixture is chosen so that a fused multiply-add or the a(1-f) + bf form would give other floats.
    ASSERT_NE(expected, std::fma(5.9f - 0.3f, f, 0.3f));
    // Asserted rather than expected: if the fixture no longer told the formulas apart, the check
    // that follows would prove nothing.
    ASSERT_NE(expected, 0.3f * (1.0f - f) + 5.9f * f);
    EXPECT_EQ(EvaluateTrack(track, t).values[0], expected);
}

TEST(EvaluateTrack, RowsOfEqualTimeMakeAJumpWithoutDividingByZero) {
    // The rows are (0, 0), (5, 1), (5, 7) and (10, 8). The middle segment has no length, so
    // computing a fraction in it would be 0 / 0. At 7.5 the last segment gives 7 + 0.5 * (8 - 7) =
    // 7.5.
    const std::vector<float> inner = {0.0f, 0.0f, 5.0f, 1.0f, 5.0f, 7.0f, 10.0f, 8.0f};
    const ParameterTrack jump = fixtureTrack(1, inner);
    const float justBefore = std::nextafter(5.0f, 0.0f);
    EXPECT_NEAR(EvaluateTrack(jump, justBefore).values[0], 1.0f, 1e-6f) << "runs towards the first of the pair";
    EXPECT_EQ(EvaluateTrack(jump, 5.0f).values[0], 7.0f) << "from the time itself the later row applies";
    EXPECT_EQ(EvaluateTrack(jump, 7.5f).values[0], 7.5f);

    // The clamp to the first key includes its own time, so 2 gives 1 and not 9. One float later
    // the segment from 9 to 0 applies, already a tiny bit below 9, hence the tolerance.
    const std::vector<float> atStart = {2.0f, 1.0f, 2.0f, 9.0f, 4.0f, 0.0f};
    const ParameterTrack startJump = fixtureTrack(1, atStart);
    EXPECT_EQ(EvaluateTrack(startJump, 2.0f).values[0], 1.0f) << "at the first key time row 0 wins";
    EXPECT_NEAR(EvaluateTrack(startJump, std::nextafter(2.0f, 3.0f)).values[0], 9.0f, 1e-5f);

    // No segment here has any length: times up to and including 3 give the first row, later ones
    // the last.
    const std::vector<float> allEqual = {3.0f, 1.0f, 3.0f, 2.0f};
    const ParameterTrack onlyJump = fixtureTrack(1, allEqual);
    EXPECT_EQ(EvaluateTrack(onlyJump, 3.0f).values[0], 1.0f);
    EXPECT_EQ(EvaluateTrack(onlyJump, std::nextafter(3.0f, 4.0f)).values[0], 2.0f);
    EXPECT_EQ(EvaluateTrack(onlyJump, std::nextafter(3.0f, 0.0f)).values[0], 1.0f);
}

TEST(EvaluateTrack, AOneRowTableGivesThatRowAtEveryTime) {
    const std::vector<float> keys = {12.0f, 0.25f, -3.5f, 8.0f};
    const ParameterTrack track = fixtureTrack(3, keys);
    // A single row leaves nothing to interpolate, so times before, on and after 12 must all give
    // it, infinities included.
    for (const float t : {-kInf, -1.0f, 0.0f, 12.0f, 12.5f, 1e9f, kInf}) {
        const TrackValue value = EvaluateTrack(track, t);
        EXPECT_EQ(value.values[0], 0.25f) << t;
        EXPECT_EQ(value.values[1], -3.5f) << t;
        EXPECT_EQ(value.values[2], 8.0f) << t;
    }
}

TEST(EvaluateTrack, AStepPairBlendsOnlyWithinItsWidth) {
    // Floats near 46 are 2^-18 apart, so this width spans four of them. Both 46 + step and the
    // middle are therefore exact, and the fraction at the middle is exactly 0.5.
    const float step = 0x1p-16f;
    const std::vector<float> keys = {0.0f, 0.0f, 46.0f, 29.44f, 46.0f + step, 22.6f, 48.0f, 20.85f};
    const ParameterTrack track = fixtureTrack(1, keys);
    EXPECT_EQ(EvaluateTrack(track, 46.0f).values[0], 29.44f);
    EXPECT_EQ(EvaluateTrack(track, 46.0f + step).values[0], 22.6f);
    const float middle = 46.0f + step / 2.0f;
    EXPECT_EQ(EvaluateTrack(track, middle).values[0], ruleValue(29.44f, 22.6f, 0.5f));
    // The tolerance leaves room for the neighbouring slopes: 29.44 / 46 = 0.64 per second before
    // the pair and (20.85 - 22.6) / 2 = -0.875 after it, so 0.001 s away the value is off by less
    // than 0.001.
    EXPECT_NEAR(EvaluateTrack(track, 45.999f).values[0], 29.44f, 0.001f);
    EXPECT_NEAR(EvaluateTrack(track, 46.001f).values[0], 22.6f, 0.001f);
}

TEST(EvaluateTrack, FindsTheFirstMatchingSegmentWhereTimesRepeat) {
    // Three rows at 4 s: the scan must stop at the segment that starts with the last of them.
    const std::vector<float> keys = {0.0f, 0.0f, 4.0f, 4.0f, 4.0f, 100.0f, 4.0f, -4.0f, 6.0f, 0.0f};
    const ParameterTrack track = fixtureTrack(1, keys);
    // At 2 s the first segment gives 4 * 0.5 = 2, and at 5 s the last gives -4 + 0.5 * 4 = -2. The
    // 100 lies between two segments of no length and must not show at 4 s.
    EXPECT_EQ(EvaluateTrack(track, 2.0f).values[0], 2.0f);
    EXPECT_EQ(EvaluateTrack(track, 4.0f).values[0], -4.0f);
    EXPECT_EQ(EvaluateTrack(track, 5.0f).values[0], -2.0f);
}

TEST(EvaluateTrack, ANaNTimeGivesTheFirstRowInsteadOfRunningOffTheTable) {
    const std::vector<float> keys = {0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f};
    const ParameterTrack track = fixtureTrack(1, keys);
    // Ordered comparisons with NaN are false, so a scan that waits for one to hold would find
    // nothing to stop it. The expected answer is row 0's value.
    EXPECT_EQ(EvaluateTrack(track, std::numeric_limits<float>::quiet_NaN()).values[0], 1.0f);
}

}  // namespace
}  // namespace orvanth

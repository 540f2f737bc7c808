// Demo time from clock readings: the unsigned difference across the clock's wrap, the conversion to the nearest
// float, then the multiplication by 0.001f in single precision. The expected values were worked out apart from
// this code, by rounding exact products to single precision.
#include <gtest/gtest.h>

#include "host/demo_time.h"

namespace {

struct DemoTimeCase {
    const char* what;
    DWORD startMs;
    DWORD nowMs;
    float expected;
};

class DemoTime : public ::testing::TestWithParam<DemoTimeCase> {};

TEST_P(DemoTime, IsTheSinglePrecisionProductOfTheUnsignedDifference) {
    const DemoTimeCase& c = GetParam();
    EXPECT_EQ(orvanth::host::demoTimeAt(c.nowMs, c.startMs), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DemoTime,
    ::testing::Values(
        DemoTimeCase{"no time has passed", 1234, 1234, 0.0f},
        // A division by 1000 would give exactly 1.5 here.
        DemoTimeCase{"1.5 s: one step above 1.5 in single precision", 1000, 2500, 0x1.800002p+0f},
        // A division by 1000 would give 0x1.05a1cap-1.
        DemoTimeCase{"511 ms across the wrap at 2^32", 0xFFFFFF00u, 0xFFu, 0x1.05a1ccp-1f},
        DemoTimeCase{"1 ms across the wrap", 0xFFFFFFFFu, 0u, 0x1.0624dep-10f},
        DemoTimeCase{"2^24 + 1 ms converts to the float 2^24 first", 0u, 16777217u, 0x1.0624dep+14f},
        DemoTimeCase{"the largest difference, 2^32 - 1 ms", 0u, 0xFFFFFFFFu, 0x1.0624dep+22f},
        DemoTimeCase{"the script's last key, 290 s", 5u, 290005u, 290.0f}));

TEST(DemoTime, SampledTimeCountsFromTheStart) {
    const DWORD start = timeGetTime() - 2000;
    const float seconds = orvanth::host::sampleDemoTime(start);
    EXPECT_GE(seconds, 2.0f);
    EXPECT_LT(seconds, 12.0f);
}

}  // namespace

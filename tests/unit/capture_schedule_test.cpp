#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/capture/capture_bench.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_schedule.h"

namespace orvanth::capture {
namespace {

TEST(FrameSchedule, TenthsOfASecondAreTheFloatsTheDecimalsName) {
    const FrameSchedule schedule = makeSchedule(9.0, 10.0, 10);
    const std::vector<float> expected{9.0f, 9.1f, 9.2f, 9.3f, 9.4f, 9.5f, 9.6f, 9.7f, 9.8f, 9.9f};
    ASSERT_EQ(schedule.count, static_cast<std::int64_t>(expected.size()));
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(frameTime(schedule, static_cast<std::int64_t>(n)), expected[n]) << "frame " << n;
    }
}

TEST(FrameSchedule, SixtiethsAreRoundedOnceFromTheExactTime) {
    // One frame at 60 fps is the float nearest 1/60, not 1/60 worked out in single precision and added up.
    const FrameSchedule schedule = makeSchedule(8.0, 9.0, 60);
    EXPECT_EQ(frameTime(schedule, 1), 8.016666f);
    EXPECT_EQ(frameTime(schedule, 59), static_cast<float>(8.0 + 59.0 / 60.0));
    EXPECT_EQ(frameTime(makeSchedule(0.0, 1.0, 60), 1), 0.016666668f);
}

TEST(FrameSchedule, TheSpanHoldsItsStartButNotItsEnd) {
    struct Case {
        double from, to;
        int fps;
        std::int64_t count;
    };
    const Case cases[] = {
        {9.0, 10.0, 10, 10},       // 9.0 .. 9.9
        {0.1, 0.4, 10, 3},         // (0.4 - 0.1) * 10 is a hair above 3 in double precision
        {0.1, 0.3, 10, 2},         // and this a hair below 2
        {0.0, 0.25, 10, 3},        // 0, 0.1, 0.2: a partial last frame interval still has its frame
        {0.0, 290.0, 60, 17400},   // the whole script
        {5.0, 5.01, 60, 1},        // shorter than a frame: the start alone
        {2.0, 3.5, 2, 3},          // 2, 2.5, 3
    };
    for (const Case& c : cases) {
        const FrameSchedule schedule = makeSchedule(c.from, c.to, c.fps);
        EXPECT_EQ(schedule.count, c.count) << c.from << " to " << c.to << " at " << c.fps;
        EXPECT_LT(frameTimeExact(schedule, schedule.count - 1), c.to);
        EXPECT_GE(frameTimeExact(schedule, schedule.count) + 1e-9, c.to);
    }
}

TEST(FrameSchedule, FileNamesCountFramesOnTheFpsGrid) {
    const FrameSchedule schedule = makeSchedule(9.0, 10.0, 10);
    EXPECT_EQ(frameFileName(frameIndex(schedule, 0)), "frame_000090.png");
    EXPECT_EQ(frameFileName(frameIndex(schedule, 9)), "frame_000099.png");
    EXPECT_EQ(frameFileName(1234567), "frame_1234567.png");
}

// A run stopped before frame k says "resume with --from <time of frame k>"; the resumed run must go on with the
// same times and the next file names.
TEST(FrameSchedule, AResumedRunGoesOnWithTheSameTimesAndNames) {
    struct Case {
        double from, to;
        int fps;
    };
    for (const Case& c : {Case{0.0, 3.0, 60}, Case{9.0, 10.0, 10}, Case{1.05, 2.0, 30}, Case{100.0, 101.0, 24}}) {
        const FrameSchedule whole = makeSchedule(c.from, c.to, c.fps);
        for (const std::int64_t k : {std::int64_t{1}, whole.count / 3, whole.count - 1}) {
            const double resumeAt = std::stod(shortestDecimal(frameTimeExact(whole, k)));
            const FrameSchedule rest = makeSchedule(resumeAt, c.to, c.fps);
            SCOPED_TRACE(testing::Message() << c.from << " at " << c.fps << " fps, resumed at frame " << k);
            EXPECT_EQ(rest.count, whole.count - k);
            EXPECT_EQ(frameIndex(rest, 0), frameIndex(whole, k));
            for (std::int64_t n = 0; n < rest.count; ++n) {
                ASSERT_EQ(frameTime(rest, n), frameTime(whole, k + n)) << "frame " << k + n;
            }
        }
    }
}

TEST(BenchTimes, SpreadOverTheSpanOrAllAtOneTime) {
    CaptureOptions options;
    options.benchFrames = 4;
    options.schedule = makeSchedule(0.0, 8.0, 60);
    EXPECT_EQ(benchTimes(options), (std::vector<float>{1.0f, 3.0f, 5.0f, 7.0f}));
    options.benchAtOneTime = true;
    options.at = 9.1;
    EXPECT_EQ(benchTimes(options), (std::vector<float>(4, 9.1f)));
}

TEST(BenchTimes, SpreadOfASample) {
    const Spread odd = spreadOf({5.0, 1.0, 3.0});
    EXPECT_EQ(odd.min, 1.0);
    EXPECT_EQ(odd.median, 3.0);
    EXPECT_EQ(odd.mean, 3.0);
    const Spread even = spreadOf({4.0, 1.0, 2.0, 9.0});
    EXPECT_EQ(even.median, 3.0);
    EXPECT_EQ(even.mean, 4.0);
}

}  // namespace
}  // namespace orvanth::capture

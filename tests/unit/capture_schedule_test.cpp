#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "animation/parameter_tracks.h"
#include "host/demo_time.h"
#include "tools/capture/bench_times.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_schedule.h"

namespace orvanth::capture {
namespace {

// Frame n is due at from + n / fps; it is drawn at the demo's time for the whole millisecond at or before that.
TEST(FrameSchedule, EachFrameHasTheMillisecondTickAtOrBeforeItsDueTime) {
    struct Case {
        double from;
        int fps;
        std::int64_t n;
        std::uint32_t tick;
    };
    const Case cases[] = {
        {9.0, 10, 3, 9300},      // 9.3 s, whichever way 9.3 rounds in double precision
        {0.3, 10, 0, 300},       // 0.3 is a hair below 0.3 in double precision
        {0.0, 60, 1, 16},        // 16.67 ms
        {0.0, 60, 3, 50},        // exactly 50 ms
        {0.0, 60, 59, 983},      // 983.3 ms
        {8.0, 60, 1, 8016},
        {0.1, 30, 1, 133},       // 133.3 ms
        {1.0005, 10, 0, 1000},   // between two ticks: the earlier one
        {46.0, 10, 0, 46000},
        {263.9, 10, 0, 263900},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameTick(makeSchedule(c.from, c.from + 10.0, c.fps), c.n), c.tick)
            << c.from << " + " << c.n << " / " << c.fps;
    }
    EXPECT_EQ(tickAtOrBefore(46000.0), 46000u);
    EXPECT_EQ(tickAtOrBefore(46000.0 - 1e-9), 46000u) << "a rounding hair below counts as the tick";
    EXPECT_EQ(tickAtOrBefore(45999.99), 45999u);
}

// The expected values are the single-precision products tick x 0.001f, worked out apart from this code. Several
// are a float step away from the float nearest the decimal, and 46 s is one step past the camera cut's key.
TEST(FrameSchedule, FrameTimesAreTheDemosTimeAtTheTick) {
    struct Case {
        double from;
        int fps;
        std::int64_t n;
        float time;
    };
    const Case cases[] = {
        {9.0, 10, 0, 9.0f},
        {9.0, 10, 1, 0x1.233334p+3f},
        {9.0, 10, 3, 0x1.29999ap+3f},
        {0.0, 60, 59, 0x1.f74bc8p-1f},   // 0.983f is one step lower
        {8.0, 60, 1, 0x1.008314p+3f},    // 8.016f is one step lower
        {46.0, 10, 0, 0x1.700002p+5f},   // not 46.0f
        {60.0, 30, 0, 0x1.e00002p+5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameTime(makeSchedule(c.from, c.from + 1.0, c.fps), c.n), c.time)
            << c.from << " + " << c.n << " / " << c.fps;
    }
    EXPECT_EQ(demoTimeAtOrBefore(46.0), 0x1.700002p+5f) << "a still at 46 s too";
    EXPECT_EQ(demoTimeAtOrBefore(46.0009), 0x1.700002p+5f);
}

// What the demo shows at its 46 000 ms tick is what a capture at 46 s shows: the host and the tool reach the
// time through the same conversion.
TEST(FrameSchedule, TheCaptureAndTheDemoAgreeAtACameraCut) {
    const float captured = frameTime(makeSchedule(46.0, 47.0, 60), 0);
    EXPECT_EQ(captured, host::demoTimeAt(0xFFFFF000u + 46000u, 0xFFFFF000u)) << "even across the clock's wrap";
    // The camera's position at 46 s (the shot's last key) and one step later (the next shot's first) differ: the
    // captured time lies past 46 s, so its camera has left the old shot's position.
    const auto cameraZ = [](float t) { return EvaluateTrack(kParameterTracks[0], t).values[2]; };
    ASSERT_STREQ(kParameterTracks[0].name, "ro");
    EXPECT_GT(captured, 46.0f);
    EXPECT_EQ(cameraZ(46.0f), 29.44f);
    EXPECT_LT(cameraZ(captured), 29.0f);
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
    EXPECT_EQ(frameIndex(makeSchedule(9.05, 10.0, 10), 0), 91) << "a start half-way between frames: the later";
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

// Shards split the frames by their number on the grid, so shards of a resumed span (a later --from) still take
// the same frames, and every frame falls in exactly one shard.
TEST(FrameShards, EveryFrameFallsInExactlyOneShardByItsNumberOnTheGrid) {
    struct Case {
        double from, to;
        int fps, shards;
    };
    for (const Case& c : {Case{9.0, 9.6, 10, 3}, Case{0.0, 2.0, 60, 7}, Case{1.05, 3.0, 30, 4}, Case{5.0, 5.1, 10, 8}}) {
        const FrameSchedule schedule = makeSchedule(c.from, c.to, c.fps);
        std::vector<std::int64_t> share(static_cast<std::size_t>(c.shards), 0);
        for (std::int64_t n = 0; n < schedule.count; ++n) {
            int owners = 0;
            for (int k = 0; k < c.shards; ++k) {
                if (!inShard(schedule, Shard{k, c.shards}, n)) continue;
                ++owners;
                ++share[static_cast<std::size_t>(k)];
                EXPECT_EQ(frameIndex(schedule, n) % c.shards, k);
            }
            EXPECT_EQ(owners, 1) << "frame " << n << " of " << c.from << " to " << c.to;
        }
        const auto [least, most] = std::minmax_element(share.begin(), share.end());
        EXPECT_LE(*most - *least, 1) << "an even share for every shard";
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

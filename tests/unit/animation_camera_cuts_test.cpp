// The camera cuts found in the script's track table: where the shots change, and the tick at which each is first
// seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "animation/camera_cuts.h"
#include "animation/demo_tick.h"
#include "animation/parameter_tracks.h"

namespace orvanth {
namespace {

const ParameterTrack& track(const char* name) {
    for (const ParameterTrack& t : kParameterTracks) {
        if (std::string(t.name) == name) return t;
    }
    throw std::runtime_error(name);
}

constexpr double kStep = 0x1p-16;

TEST(CameraCuts, AreTheScriptsShotChangesOfPositionAndLookAt) {
    // Every cut of the camera position the script names, and the look-at point's jump at 280 s, one step after
    // the key that ends the shot.
    std::vector<double> expected;
    for (const double t : {46.0, 84.0, 96.0, 99.0, 100.0, 103.0, 103.75, 104.0, 107.0, 112.0, 120.0, 128.0, 136.0,
                           144.0, 160.0, 168.0, 176.0, 216.0}) {
        expected.push_back(static_cast<float>(t + kStep));
    }
    const std::vector<double> cuts = cameraCutTimes();
    for (const double t : expected) {
        EXPECT_NE(std::find(cuts.begin(), cuts.end(), t), cuts.end()) << "no cut at " << t;
    }
    EXPECT_TRUE(std::is_sorted(cuts.begin(), cuts.end()));
    EXPECT_EQ(std::adjacent_find(cuts.begin(), cuts.end()), cuts.end()) << "a cut is listed twice";
    // A held value written as a step pair (64 s) and a key a frame after another (8 s) are not cuts.
    EXPECT_EQ(std::find(cuts.begin(), cuts.end(), static_cast<float>(64.0 + kStep)), cuts.end());
    for (const double t : cuts) EXPECT_FALSE(t > 7.9 && t < 8.1) << t;
}

TEST(CameraCuts, LandOnTheFirstTimeTheNewShotIsSeen) {
    const ParameterTrack& ro = track("ro");
    const ParameterTrack& ta = track("ta");
    for (const double cut : cameraCutTimes()) {
        const auto at = static_cast<float>(cut);
        ASSERT_EQ(static_cast<double>(at), cut) << "a cut time is not a float the frame can be drawn at";
        const float before = std::nextafter(at, 0.0f);
        const bool roJumps = EvaluateTrack(ro, before).values != EvaluateTrack(ro, at).values;
        const bool taJumps = EvaluateTrack(ta, before).values != EvaluateTrack(ta, at).values;
        EXPECT_TRUE(roJumps || taJumps) << "nothing jumps at " << cut;
        // From the cut on, the new shot holds: one float later the camera has barely moved.
        const float after = std::nextafter(at, 300.0f);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(EvaluateTrack(ro, after).values[c], EvaluateTrack(ro, at).values[c], 1e-3) << cut;
        }
    }
}

// The viewer draws what the demo shows at a millisecond tick, so a cut key a float step after a whole second
// is first seen one tick later: the landing is the first tick at or after the key, and the tick before it is not.
TEST(CameraCuts, LandingIsTheFirstMillisecondTickThatShowsTheCut) {
    const std::vector<double> cuts = cameraCutTimes();
    const std::vector<double> landings = cutLandingTimes(cuts);
    ASSERT_EQ(landings.size(), cuts.size());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const auto cut = static_cast<float>(cuts[i]);
        const std::uint32_t tick = tickAtOrBefore(landings[i] * 1000.0);
        EXPECT_EQ(tick / 1000.0, landings[i]) << "a landing off the millisecond grid at " << cuts[i];
        EXPECT_GE(demoTimeAtOrBefore(landings[i]), cut) << cuts[i];
        EXPECT_LT(demoTimeOfTick(tick - 1), cut) << cuts[i];
    }
    // 46 000 ms is already a step past the 46 s cut; 100 000 ms is short of the cut keyed 2^-16 s after 100.
    EXPECT_EQ(firstTickShowing(static_cast<float>(46.0 + kStep)), 46001u);
    EXPECT_EQ(firstTickShowing(46.0f), 46000u);
    EXPECT_EQ(firstTickShowing(static_cast<float>(100.0 + kStep)), 100001u);
    EXPECT_EQ(firstTickShowing(0.0f), 0u);
}

}  // namespace
}  // namespace orvanth

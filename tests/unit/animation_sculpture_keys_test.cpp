// The sculpture's bounding radii as they were written by hand, value by value, before the values on its rest lines
// and pulse falls were computed from the lines' end points: the computed table must give the very same floats.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>

#include "animation/sculpture_keys.h"

namespace orvanth {
namespace {

using namespace keytime;

// clang-format off
constexpr float kSize123AsWritten[] = {
    // Growth of the third bound.
    0.0f, 0.0f, 0.0f, 0.0f,
    72.0f, 0.0f, 0.0f, 0.0f,
    80.0f, 0.0f, 0.0f, 2.0f,
    88.0f, 0.0f, 0.0f, 4.0f,
    92.0f, 0.0f, 0.0f, 5.0f,
    96.0f, 0.0f, 0.0f, 6.0f,
    // First beat phase: y eases and swells, x pulses.
    PlusStep(96), 0.0f, 6.05f, 6.0f,
    99.0f, 0.0f, 6.0313f, 6.0f,
    PlusStep(99), 11.9f, 6.0312f, 6.0f,
    100.0f, 0.0f, 6.025f, 6.0f,
    103.0f, 0.0f, 6.0063f, 6.0f,
    PlusStep(103), 10.3f, 6.0062f, 6.0f,
    103.75f, 0.0f, 6.0016f, 6.0f,
    PlusStep(103.75), 10.3f, 6.0016f, 6.0f,
    104.0f, 6.8668f, 6.0f, 6.0f,
    104.5f, 0.0f, 5.875f, 6.0f,
    106.0f, 0.0f, 5.5f, 6.0f,
    107.0f, 0.0f, 5.5f, 6.0f,
    PlusStep(107), 6.1f, 5.5f, 6.0f,
    108.0f, 0.0f, 5.5f, 6.0f,
    110.0f, 0.0f, 5.5f, 6.0f,
    111.0f, 0.0f, 5.75f, 6.0f,
    PlusStep(111), 6.1f, 5.75f, 6.0f,
    111.75f, 0.1f, 5.9375f, 6.0f,
    PlusStep(111.75), 6.1f, 5.9375f, 6.0f,
    112.0f, 0.0f, 6.0f, 6.0f,
    115.0f, 0.0f, 5.625f, 6.0f,
    PlusStep(115), 10.3f, 5.625f, 6.0f,
    116.0f, 0.0f, 5.5f, 6.0f,
    119.0f, 0.0f, 5.5f, 6.0f,
    PlusStep(119), 6.1f, 5.5f, 6.0f,
    120.0f, 0.0f, 5.5f, 6.0f,
    PlusStep(120), 5.4f, 5.5f, 6.0f,
    121.0f, -0.1f, 5.5f, 6.0f,
    122.0f, -0.05f, 5.5f, 6.0f,
    123.0f, 0.0f, 5.5f, 6.0f,
    PlusStep(123), 6.1f, 5.5f, 6.0f,
    124.0f, 0.0f, 5.5f, 6.0f,
    126.0f, 0.0f, 5.5f, 6.0f,
    127.0f, 0.0f, 5.75f, 6.0f,
    PlusStep(127), 6.2f, 5.75f, 6.0f,
    127.75f, 0.0f, 5.9375f, 6.0f,
    PlusStep(127.75), 5.4f, 5.9375f, 6.0f,
    128.0f, 0.0f, 6.0f, 6.0f,
    // Second beat phase: x and z pulse from their rests, y steps up at 144 s.
    PlusStep(128), 1.9f, 5.9f, 6.0f,
    PlusFrame(128), 1.8996f, 5.9f, 6.0f,
    PlusFrameStep(128), 1.8996f, 5.9f, 8.0f,
    128.25f, 1.8944f, 5.9f, 6.0f,
    PlusStep(128.25), 1.8944f, 5.9f, 7.2f,
    129.0f, 1.8778f, 5.9f, 6.0f,
    131.0f, 1.8333f, 5.9f, 6.0f,
    PlusStep(131), 3.8f, 5.9f, 6.0f,
    131.75f, 1.8167f, 5.9f, 6.0f,
    135.0f, 1.7444f, 5.9f, 6.0f,
    PlusStep(135), 3.0f, 5.9f, 6.0f,
    135.75f, 1.7278f, 5.9f, 6.0f,
    PlusStep(135.75), 2.6f, 5.9f, 6.0f,
    136.0f, 2.3037f, 5.9f, 6.0f,
    PlusStep(136), 2.3037f, 5.9f, 8.0f,
    136.25f, 2.0074f, 5.9f, 6.0f,
    PlusStep(136.25), 2.0074f, 5.9f, 7.2f,
    136.5f, 1.7111f, 5.9f, 6.8f,
    137.0f, 1.7f, 5.9f, 6.0f,
    139.0f, 1.6556f, 5.9f, 6.0f,
    PlusStep(139), 3.8f, 5.9f, 6.0f,
    139.75f, 1.6389f, 5.9f, 6.0f,
    143.0f, 1.5667f, 5.9f, 6.0f,
    PlusStep(143), 3.0f, 5.9f, 6.0f,
    143.75f, 1.55f, 5.9f, 6.0f,
    PlusStep(143.75), 2.6f, 5.9f, 6.0f,
    144.0f, 2.2445f, 5.9f, 6.0f,
    PlusStep(144), 2.2444f, 6.1f, 8.0f,
    144.25f, 1.8889f, 6.1f, 6.0f,
    PlusStep(144.25), 1.8889f, 6.1f, 7.2f,
    144.5f, 1.5333f, 6.1f, 6.8f,
    145.0f, 1.5222f, 6.1f, 6.0f,
    146.0f, 1.5f, 6.1f, 6.0f,
    147.0f, 1.5145f, 6.1f, 6.0f,
    PlusStep(147), 3.8f, 6.1f, 6.0f,
    147.25f, 3.0418f, 6.1f, 6.0f,
    PlusStep(147.25), 3.0418f, 6.1f, 6.6f,
    147.75f, 1.5255f, 6.1f, 6.2f,
    148.0f, 1.5291f, 6.1f, 6.0f,
    PlusStep(148), 1.5291f, 6.1f, 8.0f,
    148.25f, 1.5327f, 6.1f, 6.0f,
    PlusStep(148.25), 1.5327f, 6.1f, 7.2f,
    149.0f, 1.5436f, 6.1f, 6.0f,
    151.0f, 1.5727f, 6.1f, 6.0f,
    PlusStep(151), 3.0f, 6.1f, 6.0f,
    151.75f, 1.5836f, 6.1f, 6.0f,
    PlusStep(151.75), 2.6f, 6.1f, 6.0f,
    152.0f, 2.2649f, 6.1f, 6.0f,
    PlusStep(152), 2.2648f, 6.1f, 8.0f,
    152.25f, 1.9297f, 6.1f, 6.0f,
    PlusStep(152.25), 1.9297f, 6.1f, 7.2f,
    152.5f, 1.5945f, 6.1f, 6.8f,
    153.0f, 1.6018f, 6.1f, 6.0f,
    153.5f, 1.6091f, 6.1f, 6.0f,
    PlusStep(153.5), 1.6091f, 6.1f, 6.8f,
    154.25f, 1.62f, 6.1f, 6.1f,
    154.5f, 1.6236f, 6.1f, 6.1f,
    PlusStep(154.5), 1.6236f, 6.1f, 7.5f,
    155.0f, 1.6309f, 6.1f, 6.5667f,
    155.25f, 3.4f, 6.1f, 6.1f,
    PlusStep(155.25), 3.4f, 6.1f, 6.6f,
    156.0f, 1.6455f, 6.1f, 6.1f,
    PlusStep(156), 1.6455f, 6.1f, 8.0f,
    156.25f, 1.6491f, 6.1f, 6.1f,
    PlusStep(156.25), 1.6491f, 6.1f, 7.2f,
    157.0f, 1.66f, 6.1f, 6.08f,
    157.5f, 1.6673f, 6.1f, 6.0667f,
    PlusStep(157.5), 1.6673f, 6.1f, 7.0f,
    158.25f, 1.6782f, 6.1f, 6.0467f,
    158.5f, 1.6818f, 6.1f, 6.04f,
    PlusStep(158.5), 2.3f, 6.1f, 6.04f,
    159.0f, 1.6891f, 6.1f, 6.0267f,
    PlusStep(159), 2.8f, 6.1f, 6.0267f,
    159.75f, 1.7f, 6.1f, 6.0067f,
    160.0f, 3.8f, 6.1f, 6.0f,
    // Calm phase, fade-out, greetings.
    PlusStep(160), 6.1f, 7.3f, 6.0f,
    162.0f, 6.1f, 6.6f, 6.0f,
    168.0f, 6.1f, 6.0f, 6.0f,
    192.0f, 6.1f, 6.0f, 6.0f,
    197.0f, 6.04f, 6.0f, 6.5f,
    200.0f, 6.0f, 6.0f, 6.5f,
    204.0f, 6.0f, 6.0f, 6.5f,
    206.0f, 5.88f, 6.0f, 6.5f,
    212.0f, 5.5f, 6.0f, 6.5f,
    219.0f, 5.65f, 6.0f, 6.5f,
    MinusFrame(236), 6.0f, 6.0f, 6.5f,
    238.0f, 6.0f, 6.0f, 6.5f,
};
// clang-format on

TEST(SculptureKeys, ComputedRestAndFallValuesAreTheFloatsWrittenBefore) {
    ASSERT_EQ(std::size(keys::kOrvanthSize123), std::size(kSize123AsWritten));
    for (std::size_t i = 0; i < std::size(kSize123AsWritten); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(keys::kOrvanthSize123[i]), std::bit_cast<std::uint32_t>(kSize123AsWritten[i]))
            << "row " << i / 4 << " (time " << kSize123AsWritten[i / 4 * 4] << "), column " << i % 4 << ": "
            << keys::kOrvanthSize123[i] << " instead of " << kSize123AsWritten[i];
    }
}

// The rest lines pass through their named points, and a pulse's fall runs from its peak to the rest line.
TEST(SculptureKeys, RestLinesPassThroughTheirPointsAndFallsEndOnThem) {
    using namespace keys;
    for (const LinePoint& point : {kFirstBoundRestStart, kFirstBoundRestLowest, kFirstBoundRestEnd}) {
        EXPECT_EQ(firstBoundRest(point.time), static_cast<float>(point.value)) << point.time;
    }
    EXPECT_EQ(thirdBoundRest(kThirdBoundRaisedRestEnd.time - 2), static_cast<float>(kThirdBoundRaisedRestEnd.value));
    EXPECT_EQ(thirdBoundRest(kThirdBoundRestBack.time), static_cast<float>(kThirdBoundRestBack.value));
    for (const Pulse& pulse : {kPulseAt135_75, kPulseAt143_75, kPulseAt147, kPulseAt151_75}) {
        EXPECT_EQ(firstBoundFalling(pulse, pulse.peakTime), pulse.peak) << pulse.peakTime;
        EXPECT_EQ(firstBoundFalling(pulse, pulse.restTime), firstBoundRest(pulse.restTime)) << pulse.peakTime;
    }
    EXPECT_EQ(thirdBoundFalling(kPulseAt154_5, kPulseAt154_5.peakTime), kPulseAt154_5.peak);
    EXPECT_EQ(thirdBoundFalling(kPulseAt154_5, kPulseAt154_5.restTime), thirdBoundRest(kPulseAt154_5.restTime));
}

}  // namespace
}  // namespace orvanth

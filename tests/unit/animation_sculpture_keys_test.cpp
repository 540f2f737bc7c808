// The sculpture's bounding radii in the second beat phase, where the values lie on the rest lines and on the
// pulses' falls: the built table holds the very floats that were written there by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>

#include "animation/key_times.h"
#include "animation/parameter_tracks.h"

namespace orvanth {
namespace {

// The first and third radius (x and z) of each key from 128 s (its second row, one step later) to 160 s, in row
// order, as written by hand.
struct FirstAndThird {
    float x;
    float z;
};
constexpr FirstAndThird kRadiiAsWritten[] = {
    {1.9f, 6.0f}, {1.8996f, 6.0f}, {1.8996f, 8.0f}, {1.8944f, 6.0f}, {1.8944f, 7.2f}, {1.8778f, 6.0f},
    {1.8333f, 6.0f}, {3.8f, 6.0f}, {1.8167f, 6.0f}, {1.7444f, 6.0f}, {3.0f, 6.0f}, {1.7278f, 6.0f}, {2.6f, 6.0f},
    {2.3037f, 6.0f}, {2.3037f, 8.0f}, {2.0074f, 6.0f}, {2.0074f, 7.2f}, {1.7111f, 6.8f}, {1.7f, 6.0f},
    {1.6556f, 6.0f}, {3.8f, 6.0f}, {1.6389f, 6.0f}, {1.5667f, 6.0f}, {3.0f, 6.0f}, {1.55f, 6.0f}, {2.6f, 6.0f},
    {2.2445f, 6.0f}, {2.2444f, 8.0f}, {1.8889f, 6.0f}, {1.8889f, 7.2f}, {1.5333f, 6.8f}, {1.5222f, 6.0f},
    {1.5f, 6.0f}, {1.5145f, 6.0f}, {3.8f, 6.0f}, {3.0418f, 6.0f}, {3.0418f, 6.6f}, {1.5255f, 6.2f}, {1.5291f, 6.0f},
    {1.5291f, 8.0f}, {1.5327f, 6.0f}, {1.5327f, 7.2f}, {1.5436f, 6.0f}, {1.5727f, 6.0f}, {3.0f, 6.0f},
    {1.5836f, 6.0f}, {2.6f, 6.0f}, {2.2649f, 6.0f}, {2.2648f, 8.0f}, {1.9297f, 6.0f}, {1.9297f, 7.2f},
    {1.5945f, 6.8f}, {1.6018f, 6.0f}, {1.6091f, 6.0f}, {1.6091f, 6.8f}, {1.62f, 6.1f}, {1.6236f, 6.1f},
    {1.6236f, 7.5f}, {1.6309f, 6.5667f}, {3.4f, 6.1f}, {3.4f, 6.6f}, {1.6455f, 6.1f}, {1.6455f, 8.0f},
    {1.6491f, 6.1f}, {1.6491f, 7.2f}, {1.66f, 6.08f}, {1.6673f, 6.0667f}, {1.6673f, 7.0f}, {1.6782f, 6.0467f},
    {1.6818f, 6.04f}, {2.3f, 6.04f}, {1.6891f, 6.0267f}, {2.8f, 6.0267f}, {1.7f, 6.0067f}, {3.8f, 6.0f},
};

TEST(SculptureKeys, ComputedRestAndFallValuesAreTheFloatsWrittenBefore) {
    constexpr int kColumns = 4;  // time, x, y, z
    const ParameterTrack& radii = kParameterTracks[5];
    ASSERT_STREQ(radii.name, "orvanth_size_1_2_3");
    const float* table = radii.keys;
    const std::size_t rows = static_cast<std::size_t>(radii.keyCount);
    std::size_t first = 0;
    while (first < rows && table[first * kColumns] != keytime::plusStep(128)) ++first;
    ASSERT_LE(first + std::size(kRadiiAsWritten), rows);
    EXPECT_EQ(table[(first + std::size(kRadiiAsWritten) - 1) * kColumns], 160.0f) << "the phase's last row";
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    for (std::size_t i = 0; i < std::size(kRadiiAsWritten); ++i) {
        const float* row = table + (first + i) * kColumns;
        EXPECT_EQ(bits(row[1]), bits(kRadiiAsWritten[i].x)) << "x at " << row[0] << ": " << row[1];
        EXPECT_EQ(bits(row[3]), bits(kRadiiAsWritten[i].z)) << "z at " << row[0] << ": " << row[3];
    }
}

}  // namespace
}  // namespace orvanth

// The built soundtrack: its format and length, its levels through the script, and its accents, found by
// listening to the file itself for sudden rises in loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/data_file_generators.h"

namespace orvanth::test {
namespace {

constexpr int rate = 44100;

struct Track {
    std::uint16_t encoding = 0, channels = 0, bitsPerSample = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Reads the chunks of a RIFF/WAVE file; format fields stay 0 when a chunk is missing.
Track readTrack(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    Track track;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return track;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) break;
        if (id == "fmt ") {
            track.encoding = static_cast<std::uint16_t>(littleEndian(bytes, body, 2));
            track.channels = static_cast<std::uint16_t>(littleEndian(bytes, body + 2, 2));
            track.rate = littleEndian(bytes, body + 4, 4);
            track.bitsPerSample = static_cast<std::uint16_t>(littleEndian(bytes, body + 14, 2));
        } else if (id == "data") {
            track.samples.resize(size / 2);
            std::memcpy(track.samples.data(), bytes.data() + body, track.samples.size() * 2);
        }
        at = body + size + size % 2;
    }
    return track;
}

class Soundtrack : public testing::Test {
protected:
    static void SetUpTestSuite() { track_ = new Track(readTrack(runDir() / kSoundtrackFile)); }
    static void TearDownTestSuite() {
        delete track_;
        track_ = nullptr;
    }
    static const Track& track() { return *track_; }

    // Root mean square of both channels over [from, to) seconds, as a fraction of full scale.
    static double loudness(double from, double to) {
        const auto first = static_cast<std::size_t>(from * rate) * 2, last = static_cast<std::size_t>(to * rate) * 2;
        double sum = 0.0;
        for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(track_->samples[i]) * track_->samples[i];
        return std::sqrt(sum / static_cast<double>(last - first)) / 32768.0;
    }

private:
    static inline Track* track_ = nullptr;
};

TEST_F(Soundtrack, IsA16BitStereoPcmFileOf264SecondsAt44100Hertz) {
    ASSERT_FALSE(track().samples.empty()) << "no " << kSoundtrackFile << " in " << runDir();
    EXPECT_EQ(track().encoding, 1);
    EXPECT_EQ(track().channels, 2);
    EXPECT_EQ(track().rate, 44100u);
    EXPECT_EQ(track().bitsPerSample, 16);
    EXPECT_NEAR(static_cast<double>(track().frames()) / rate, 264.0, 0.5) << "ends just after the picture goes black";
}

TEST_F(Soundtrack, NeverReachesFullScale) {
    ASSERT_FALSE(track().samples.empty());
    const auto [low, high] = std::ranges::minmax(track().samples);
    EXPECT_GT(low, -32000);
    EXPECT_LT(high, 32000);
    EXPECT_GT(std::max(-static_cast<int>(low), static_cast<int>(high)), 26000) << "but uses the range";
}

TEST_F(Soundtrack, FollowsThePictureInAndOut) {
    ASSERT_GE(track().frames(), static_cast<std::size_t>(263.5 * rate));
    // Fades in with the picture over the first 16 seconds.
    EXPECT_LT(loudness(0.0, 0.5), 0.2 * loudness(14.0, 16.0));
    EXPECT_LT(loudness(4.0, 5.0), loudness(14.0, 16.0));
    // Every part of the script has music under it.
    struct Part {
        double from, to;
    };
    for (const Part part : {Part{8, 16}, Part{16, 64}, Part{64, 96}, Part{96, 128}, Part{128, 160}, Part{160, 200},
                            Part{222, 258}})
        EXPECT_GT(loudness(part.from, part.to), 0.03) << part.from << " to " << part.to << " s";
    // The beat phases are the loudest stretch, the calm phase quieter.
    EXPECT_GT(loudness(96, 160), loudness(160, 200));
    EXPECT_GT(loudness(96, 160), loudness(16, 64));
    // Fades out with the picture from 202 to 212 s, silent while it is black, back for the greetings.
    EXPECT_LT(loudness(210.5, 211.5), 0.2 * loudness(200.0, 202.0));
    EXPECT_EQ(loudness(212.05, 215.95), 0.0);
    EXPECT_GT(loudness(220.0, 222.0), 0.03);
    // Gone when the picture is black for good.
    EXPECT_LT(loudness(261.0, 262.0), 0.5 * loudness(250.0, 258.0));
    EXPECT_EQ(loudness(263.0, static_cast<double>(track().frames()) / rate), 0.0) << "silent by 263 s";
}

// Sudden rises in loudness: the mean energy of the 25 ms after a point minus that of the 50 ms before it, on a
// 1 ms grid. An onset is a point whose rise passes the threshold (a share of the largest rise) and is the largest
// within a tenth of a second either side; for a hit that starts at full strength it falls on the hit's first sample.
std::vector<double> strongOnsets(const Track& track, double from, double to, double thresholdShare) {
    const std::size_t frames = track.frames();
    std::vector<double> energy(frames + 1, 0.0);  // running sum of the squared mono signal
    for (std::size_t i = 0; i < frames; ++i) {
        const double mono = (track.samples[2 * i] + track.samples[2 * i + 1]) / 65536.0;
        energy[i + 1] = energy[i] + mono * mono;
    }
    constexpr std::size_t after = rate / 40, before = rate / 20, hop = rate / 1000, radius = 100;
    const auto first = static_cast<std::size_t>(from * rate), last = static_cast<std::size_t>(to * rate);
    std::vector<double> rises;
    for (std::size_t k = first; k < last; k += hop)
        rises.push_back((energy[k + after] - energy[k]) / after - (energy[k] - energy[k - before]) / before);
    const double threshold = thresholdShare * *std::ranges::max_element(rises);
    std::vector<double> onsets;
    for (std::size_t i = 0; i < rises.size(); ++i) {
        if (rises[i] < threshold) continue;
        const std::size_t low = i > radius ? i - radius : 0, high = std::min(rises.size(), i + radius + 1);
        if (std::max_element(rises.begin() + static_cast<std::ptrdiff_t>(low), rises.begin() + static_cast<std::ptrdiff_t>(high)) !=
            rises.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        onsets.push_back(static_cast<double>(first + i * hop) / rate);
    }
    return onsets;
}

// The pulses of the sculpture's first and third bounds in the two beat phases of the script.
const std::vector<double>& pulseTimes() {
    static const std::vector<double> times = [] {
        std::vector<double> all{99,  103, 103.75, 107, 111, 111.75, 115, 119, 120, 123, 127, 127.75,  // first phase
                                131, 135, 135.75, 139, 143, 143.75, 147, 151, 151.75, 155, 158.5, 159, 159.75,
                                128 + 1.0 / 60, 128.25, 136, 136.25, 144, 144.25, 147.25, 148, 148.25, 152, 152.25,
                                153.5, 154.5, 155.25, 156, 156.25, 157.5};
        std::ranges::sort(all);
        return all;
    }();
    return times;
}

double nearest(const std::vector<double>& times, double time) {
    double best = 1e9;
    for (double candidate : times)
        if (std::fabs(candidate - time) < std::fabs(best - time)) best = candidate;
    return best;
}

TEST_F(Soundtrack, HitsEveryPulseOfTheSculptureWithin10MillisecondsAndNothingElseAsHard) {
    ASSERT_GE(track().frames(), static_cast<std::size_t>(161 * rate));
    const std::vector<double> onsets = strongOnsets(track(), 96.25, 159.95, 0.45);
    std::string found;
    for (double onset : onsets) found += std::to_string(onset) + " ";
    for (double pulse : pulseTimes()) {
        const double onset = nearest(onsets, pulse);
        EXPECT_LE(std::fabs(onset - pulse), 0.010) << "pulse at " << pulse << " s; strong onsets: " << found;
    }
    for (double onset : onsets)
        EXPECT_LE(std::fabs(nearest(pulseTimes(), onset) - onset), 0.010) << "strong onset at " << onset << " s off the pulses";
}

TEST(SoundtrackGenerator, WritesTheSameBytesEveryTime) {
    EXPECT_TRUE(regeneratesTheSameBytes("soundtrack", "orvanth-soundtrack", kSoundtrackFile));
}

}  // namespace
}  // namespace orvanth::test

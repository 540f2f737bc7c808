// Seeking the wave device (the viewer's soundtrack): after a seek the device is handed the file's samples from
// the frame at that time, a pause keeps the place, and the position follows what has been handed over. On the
// pulled device, so each buffer is taken exactly when the test asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/wave_playback.h"
#include "tests/fixtures/pulled_wave_output.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

constexpr const char* kAlias = "seeking";

class WaveSeek : public testing::Test {
protected:
    void SetUp() override {
        fixtures::usePulledWaveOutput(false);  // waits for the reading: every buffer is the file's
        file_ = scratchFolder() / "tone.wav";
        samples_ = toneSamples(kLayout, 4.0);
        writeFile(file_, waveFileBytes(kLayout, samples_));
        ASSERT_EQ(platform::openWave(file_.string(), kAlias), 0u);
    }
    void TearDown() override {
        platform::closeWave(kAlias);
        platform::takeDueWaveNotifications();
        fixtures::useDeviceWaveOutput();
    }
    // One device buffer, pulled; what the device took with it.
    std::string pullOne() {
        const std::size_t before = fixtures::lastPulledDevice()->taken.size();
        EXPECT_TRUE(fixtures::pullStartedDevices());
        return fixtures::lastPulledDevice()->taken.substr(before);
    }
    std::string samplesFrom(std::uint64_t frame, std::size_t bytes) const {
        return samples_.substr(frame * kFrameBytes, bytes);
    }

    static constexpr WaveLayout kLayout{wavePcm, 1, 8000, 16};
    static constexpr std::size_t kFrameBytes = 2;
    std::filesystem::path file_;
    std::string samples_;
};

TEST_F(WaveSeek, PlaysFromTheFrameAtTheTimeSought) {
    struct Case {
        double seconds;
        std::uint64_t frame;
    };
    for (const Case& c : {Case{1.5, 12000}, Case{0.25, 2000}, Case{0.0, 0}, Case{-3.0, 0}}) {
        ASSERT_EQ(platform::seekWave(kAlias, c.seconds), 0u);
        ASSERT_EQ(platform::playWave(kAlias, nullptr), 0u);
        EXPECT_EQ(platform::wavePosition(kAlias), static_cast<double>(c.frame) / 8000.0) << c.seconds;
        const std::string taken = pullOne();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken, samplesFrom(c.frame, taken.size())) << "after a seek to " << c.seconds << " s";
        EXPECT_EQ(platform::wavePosition(kAlias), static_cast<double>(c.frame + taken.size() / kFrameBytes) / 8000.0);
    }
}

TEST_F(WaveSeek, APauseKeepsThePlaceAndPlayGoesOnFromIt) {
    ASSERT_EQ(platform::seekWave(kAlias, 1.0), 0u);
    ASSERT_EQ(platform::playWave(kAlias, nullptr), 0u);
    const std::string first = pullOne();
    ASSERT_EQ(platform::pauseWave(kAlias), 0u);
    const std::optional<double> paused = platform::wavePosition(kAlias);
    EXPECT_FALSE(fixtures::pullStartedDevices()) << "a paused device is not pulled";
    EXPECT_EQ(platform::wavePosition(kAlias), paused);
    ASSERT_EQ(platform::playWave(kAlias, nullptr), 0u);
    const std::string second = pullOne();
    EXPECT_EQ(second, samplesFrom(8000 + first.size() / kFrameBytes, second.size())) << "on from where it paused";
}

TEST_F(WaveSeek, PastTheEndIsTheEndAndAPlayThereStartsAgain) {
    EXPECT_EQ(platform::waveLength(kAlias), 4.0);
    ASSERT_EQ(platform::seekWave(kAlias, 60.0), 0u);
    EXPECT_EQ(platform::wavePosition(kAlias), 4.0);
    ASSERT_EQ(platform::playWave(kAlias, nullptr), 0u);
    const std::string taken = pullOne();
    EXPECT_EQ(taken, samplesFrom(0, taken.size())) << "as after playing to the end";
}

TEST_F(WaveSeek, AnUnknownAliasIsRefused) {
    EXPECT_EQ(platform::seekWave("other", 1.0), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(platform::pauseWave("other"), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(platform::wavePosition("other"), std::nullopt);
    EXPECT_EQ(platform::waveLength("other"), std::nullopt);
}

}  // namespace
}  // namespace orvanth::test

// Wave playback streamed from the file, followed event by event on a device the test pulls (tests/fixtures): what
// the open reads, which samples reach the device in which order, and when the end is reported.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/wave_playback.h"
#include "platform/win32_standin.h"
#include "tests/fixtures/pulled_wave_output.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using fixtures::lastPulledDevice;
using fixtures::pullStartedDevices;

HWND const demoWindow = reinterpret_cast<HWND>(0x5A11);

// Bytes this process has read from files so far (every thread), as the kernel counts them.
std::uint64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") return value;
    }
    return 0;
}

// The file's samples as SDL's own decoder gives them: what the device must be handed.
std::string decodedBySdl(const fs::path& file) {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.c_str(), &spec, &samples, &length) == nullptr) return "SDL cannot decode it";
    std::string decoded(reinterpret_cast<const char*>(samples), length);
    SDL_FreeWAV(samples);
    return decoded;
}

// A scratch folder as working directory, and the pulled device in place of SDL's.
class StreamedPlayback : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::ranges::replace(name, '/', '_');
        folder_ = testBuildDir() / "mci_streamed" / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previousDirectory_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        mciSendStringA("close wav", nullptr, 0, nullptr);
        platform::takeDueWaveNotifications();
        fixtures::useDeviceWaveOutput();
        fs::current_path(previousDirectory_);
        fs::remove_all(folder_);
    }

private:
    fs::path folder_;
    fs::path previousDirectory_;
};

struct PlayedToTheEnd {
    std::string taken;              // everything handed to the device
    std::size_t takenWhenTold = 0;  // of that, what had been handed when the end was reported
    std::uint64_t clockWhenTold = 0;
    int told = 0;
};

// Plays the open "wav" with a notification, pulling buffers until the end is reported and a few more.
PlayedToTheEnd playToTheEnd() {
    PlayedToTheEnd played;
    if (mciSendStringA("play wav notify", nullptr, 0, demoWindow) != 0) return played;
    int afterwards = 0;
    for (int pull = 0; pull < 100000 && afterwards < 4 && pullStartedDevices(); ++pull) {
        if (played.told > 0) ++afterwards;
        for (const platform::WaveNotification& due : platform::takeDueWaveNotifications()) {
            EXPECT_EQ(due.flag, MCI_NOTIFY_SUCCESSFUL);
            EXPECT_EQ(due.window, demoWindow);
            if (++played.told == 1) {
                played.takenWhenTold = lastPulledDevice()->taken.size();
                played.clockWhenTold = fixtures::pulledMilliseconds();
            }
        }
    }
    if (lastPulledDevice() != nullptr) played.taken = lastPulledDevice()->taken;
    return played;
}

struct Encoding {
    const char* name;
    WaveLayout layout;
};

void PrintTo(const Encoding& encoding, std::ostream* out) { *out << encoding.name; }

class StreamedEncoding : public StreamedPlayback, public testing::WithParamInterface<Encoding> {};

// The stored samples of a 0.3 s file; for the companded encodings every code in turn.
std::string storedSamples(const WaveLayout& layout) {
    if (layout.encoding != 6 && layout.encoding != 7) return toneSamples(layout, 0.3);
    std::string codes;
    for (std::uint32_t i = 0; i < layout.rate * 3 / 10 * layout.channels; ++i) codes.push_back(static_cast<char>(i * 7));
    return codes;
}

TEST_P(StreamedEncoding, HandsTheDeviceTheDecodedSamplesInOrderAndReportsTheEndAfterTheLast) {
    const WaveLayout& layout = GetParam().layout;
    writeFile("tone.wav", waveFileBytes(layout, storedSamples(layout)));
    const std::string expected = decodedBySdl("tone.wav");
    ASSERT_NE(expected, "SDL cannot decode it");

    fixtures::usePulledWaveOutput(false);
    ASSERT_EQ(mciSendStringA("open tone.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    const PlayedToTheEnd played = playToTheEnd();

    ASSERT_GE(played.taken.size(), expected.size());
    EXPECT_TRUE(played.taken.compare(0, expected.size(), expected) == 0) << "the file's samples, from the first";
    const char silence = layout.bitsPerSample == 8 && layout.encoding == wavePcm ? '\x80' : '\0';
    EXPECT_EQ(played.taken.find_first_not_of(silence, expected.size()), std::string::npos) << "then only silence";

    EXPECT_EQ(played.told, 1) << "the end is reported once";
    EXPECT_GE(played.takenWhenTold, expected.size()) << "not before the last sample was handed over";
    const std::uint64_t frames = storedSamples(layout).size() / (layout.channels * layout.bitsPerSample / 8u);
    const std::uint64_t soundMilliseconds = frames * 1000 / layout.rate;
    EXPECT_GE(played.clockWhenTold, soundMilliseconds) << "nor before the device has played it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamedEncoding,
    testing::Values(Encoding{"Pcm8Mono", {wavePcm, 1, 22050, 8}}, Encoding{"Pcm16Stereo", {wavePcm, 2, 44100, 16}},
                    Encoding{"Pcm24Stereo", {wavePcm, 2, 48000, 24}}, Encoding{"Pcm32Mono", {wavePcm, 1, 8000, 32}},
                    Encoding{"FloatStereo", {waveFloat, 2, 96000, 32}}, Encoding{"ALawMono", {6, 1, 8000, 8}},
                    Encoding{"MuLawStereo", {7, 2, 11025, 8}}, Encoding{"Pcm16SixChannels", {wavePcm, 6, 48000, 16}}),
    [](const testing::TestParamInfo<Encoding>& param) { return std::string(param.param.name); });

// A device that plays in real time gets what was read ahead: the open reads the first buffers, so the first buffer
// after play is the file's first samples, not silence.
TEST_F(StreamedPlayback, TheFirstBufferAfterPlayIsTheFilesFirstSamples) {
    const WaveLayout layout;
    const std::string samples = toneSamples(layout, 1.0);
    writeFile("soundtrack.wav", waveFileBytes(layout, samples));
    fixtures::usePulledWaveOutput(true);
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    ASSERT_EQ(mciSendStringA("play wav", nullptr, 0, nullptr), 0u);
    ASSERT_TRUE(pullStartedDevices());
    const std::string& taken = lastPulledDevice()->taken;
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken, samples.substr(0, taken.size()));
}

// The open reads the header and a read-ahead of under a second, however long the file; the rest is read as it is
// played, a bounded distance ahead of the device.
TEST_F(StreamedPlayback, ReadsTheFileAsItIsPlayedABoundedDistanceAhead) {
    const WaveLayout layout;  // 44.1 kHz, 16-bit stereo: 2048-frame buffers of 8 KiB
    constexpr std::uint32_t kDataBytes = 64u << 20;
    writeFile("soundtrack.wav", waveHeaderBytes(layout, kDataBytes));
    fs::resize_file("soundtrack.wav", 44 + kDataBytes);
    constexpr std::uint64_t kReadAhead = 16 * 8192;
    constexpr std::uint64_t kSlack = 64 * 1024;  // the file stream's own buffer, the header

    fixtures::usePulledWaveOutput(false);  // waits for the reading, so every sample played was read
    const std::uint64_t before = bytesReadByProcess();
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time for the read-ahead to do its worst
    EXPECT_LE(bytesReadByProcess() - before, kReadAhead + kSlack) << "the open must not read the whole file";

    ASSERT_EQ(mciSendStringA("play wav", nullptr, 0, nullptr), 0u);
    for (int pull = 0; pull < 200; ++pull) {
        ASSERT_TRUE(pullStartedDevices());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t played = lastPulledDevice()->taken.size();
    const std::uint64_t read = bytesReadByProcess() - before;
    EXPECT_LE(read, played + kReadAhead + kSlack) << "never more than the read-ahead beyond what was played";
    EXPECT_GE(read, played) << "everything played was read from the file";
}

// A device that stops asking for sound half-way (its sound server gone) still has the end reported when the sound
// would have ended, by the clock.
TEST_F(StreamedPlayback, ADeviceThatStopsAskingStillEndsTheSoundOnTime) {
    const WaveLayout layout;
    writeFile("soundtrack.wav", waveFileBytes(layout, toneSamples(layout, 2.0)));
    fixtures::usePulledWaveOutput(true);
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    const std::uint64_t playedAt = fixtures::pulledMilliseconds();
    ASSERT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), 0u);
    for (int pull = 0; pull < 10; ++pull) ASSERT_TRUE(pullStartedDevices());  // about half a second

    fixtures::advancePulledClock(playedAt + 2000 - 1 - fixtures::pulledMilliseconds());
    EXPECT_TRUE(platform::takeDueWaveNotifications().empty()) << "not before the sound would have ended";
    fixtures::advancePulledClock(250);
    const std::vector<platform::WaveNotification> due = platform::takeDueWaveNotifications();
    ASSERT_EQ(due.size(), 1u) << "soon after";
    EXPECT_EQ(due[0].flag, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(due[0].window, demoWindow);
    fixtures::advancePulledClock(10000);
    EXPECT_TRUE(platform::takeDueWaveNotifications().empty()) << "and once";
}

}  // namespace
}  // namespace orvanth::test

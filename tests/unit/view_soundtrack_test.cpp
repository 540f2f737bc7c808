// orvanth-view's soundtrack: it plays from the time it is given, holds while paused, and goes silent at its end.
// The audio device is SDL's dummy one, which takes samples at the real rate and plays them nowhere; the player is
// the demo's own wave device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/fixtures/pulled_wave_output.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wave_fixtures.h"
#include "tools/view/soundtrack.h"

namespace orvanth::view {
namespace {

using namespace std::chrono_literals;

class SoundtrackTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// Waits (at most 10 s: the machine may be busy) until the player's position passes the test.
template <typename Test>
bool waitForPosition(const Soundtrack& player, Test test) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!test(player.position())) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(SoundtrackTest, PlaysFromTheTimeGivenAndHoldsWhilePaused) {
    // Ten seconds of mono 16-bit sound at 8 kHz.
    const test::WaveLayout layout{test::wavePcm, 1, 8000, 16};
    const auto file = test::scratchFolder() / "ten.wav";
    test::writeFile(file, test::waveFileBytes(layout, test::toneSamples(layout, 10.0)));
    Soundtrack player;
    std::string error;
    ASSERT_TRUE(player.open(file.string(), error)) << error;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(player.position(), 0.0) << "opened paused";

    // The device reads ahead by at most a buffer or two (4096 frames, half a second at 8 kHz).
    constexpr double kReadAhead = 1.0;
    auto start = std::chrono::steady_clock::now();
    player.playFrom(4.0);
    ASSERT_TRUE(waitForPosition(player, [](double p) { return p > 4.0; }));
    EXPECT_LE(player.position(), 4.0 + secondsSince(start) + kReadAhead);

    player.pause();
    std::this_thread::sleep_for(300ms);  // a read the device had begun before the pause may still finish
    const double paused = player.position();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(player.position(), paused);

    start = std::chrono::steady_clock::now();
    player.playFrom(2.0);  // a seek back
    ASSERT_TRUE(waitForPosition(player, [](double p) { return p > 2.0; }));
    EXPECT_LE(player.position(), 2.0 + secondsSince(start) + kReadAhead);

    player.playFrom(9.95);  // runs out: silence, and the position stays at the end
    EXPECT_TRUE(waitForPosition(player, [](double p) { return p == 10.0; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(player.position(), 10.0);
}

TEST_F(SoundtrackTest, WithoutAReadableFileItSaysWhyAndStaysSilent) {
    const auto folder = test::scratchFolder();
    const auto notWave = folder / "not.wav";
    std::ofstream(notWave) << "not a wave file";
    for (const auto& file : {folder / "missing.wav", notWave}) {
        Soundtrack player;
        std::string error;
        EXPECT_FALSE(player.open(file.string(), error));
        EXPECT_EQ(error.rfind("cannot read " + file.string() + ": it ", 0), 0u) << error;
        player.playFrom(1.0);  // does nothing
        EXPECT_EQ(player.position(), 0.0);
    }
}

}  // namespace
}  // namespace orvanth::view

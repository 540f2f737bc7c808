// The demo's music on a real sound server, PipeWire with a null sink, private to the test, through each of SDL's
// drivers for it (its own and the PulseAudio one): at full size, where the picture keeps every core busy, the sink
// plays the soundtrack sample for sample, with no silence the soundtrack lacks; and a server that goes away
// mid-show still lets a short soundtrack end the demo.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/process.h"
#include "tests/support/sink_show.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Driver {
    const char* name;
    const char* sdlDriver;
    int quantum = 0;  // the graph's frames a cycle, forced; 0: the server's own choice
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

std::unique_ptr<ChildProcess> startDemo(const fs::path& folder, const PrivateSoundServer& server,
                                        const std::string& display, const char* sdlDriver) {
    ProcessOptions options;
    options.program = runDir() / "orvanth";
    options.workingDirectory = folder;
    options.environment = server.environment();
    options.environment["DISPLAY"] = display;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["SDL_AUDIODRIVER"] = sdlDriver;
    return std::make_unique<ChildProcess>(options);
}

class DemoOnPipeWire : public testing::TestWithParam<Driver> {};

TEST_P(DemoOnPipeWire, TheSinkPlaysTheSoundtrackWithNoSilenceOfItsOwnAtFullSize) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    ASSERT_TRUE(GetParam().quantum == 0 || server.forceQuantum(GetParam().quantum));
    ShowOptions options;
    options.sdlDriver = GetParam().sdlDriver;
    const SinkShow show = recordShow(server, scratchFolder(), options);
    ASSERT_EQ(show.problem, "");
    ASSERT_TRUE(show.end.has_value());
    EXPECT_EQ(show.end->exitCode, 18) << show.demoStderr;

    const Heard& heard = show.heard;
    EXPECT_GE(heard.compared, 15 * kSinkRate) << "the sink played too little of the show";
    EXPECT_FALSE(heard.lost) << "the sink played something else " << static_cast<double>(heard.lostAt) / kSinkRate
                             << " s in";
    EXPECT_EQ(heard.addedSilences, 0u) << "runs of silence the soundtrack does not have, in "
                                       << static_cast<double>(heard.compared) / kSinkRate << " s";
    // Where the server itself skipped ahead: the soundtrack's samples all the same, but not all of them.
    RecordProperty("jumps", std::to_string(heard.jumps));
}

// The server goes (all three parts at once) while a 3 s soundtrack plays: the device stops asking for sound, and
// the demo still ends with the music's end.
TEST_P(DemoOnPipeWire, AServerGoneMidShowStillLetsAShortSoundtrackEndTheDemo) {
    const fs::path scratch = scratchFolder();
    PrivateSoundServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    ASSERT_TRUE(GetParam().quantum == 0 || server.forceQuantum(GetParam().quantum));
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    const fs::path folder = scratch / "run";
    fs::create_directories(folder);
    fs::create_symlink(runDir() / kShoutOutStripFile, folder / kShoutOutStripFile);
    const WaveLayout layout;
    writeFile(folder / kSoundtrackFile, waveFileBytes(layout, toneSamples(layout, 3.0)));

    auto demo = startDemo(folder, server, display.name(), GetParam().sdlDriver);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (playingStreams(server) == 0 && !demo->waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(demo->waitForEnd(0ms).has_value()) << "the demo ended before it played: " << demo->stderrText();
    ASSERT_GT(playingStreams(server), 0) << "the demo's sound never reached the server";
    const auto stopped = std::chrono::steady_clock::now();
    server.stop();

    const std::optional<ProcessEnd> end = demo->waitForEnd(30s);
    ASSERT_TRUE(end.has_value()) << "the demo went on after its music's end";
    EXPECT_EQ(end->exitCode, 18) << demo->stderrText();
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    RecordProperty("seconds_after_the_server_stopped", std::to_string(after));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DemoOnPipeWire,
                         // 256 frames a cycle (5.8 ms): what desktops set for low latency run at, where each of
                         // the stream's buffers must come within the cycle while the picture keeps every core busy.
                         testing::Values(Driver{"PipeWire", "pipewire"}, Driver{"PulseAudio", "pulseaudio"},
                                         Driver{"PipeWireIn256FrameCycles", "pipewire", 256}),
                         [](const testing::TestParamInfo<Driver>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvanth::test

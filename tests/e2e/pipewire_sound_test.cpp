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
#include "tests/support/virtual_display.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kFrameBytes = 4;  // 16-bit stereo
constexpr std::size_t kRate = 44100;

struct Driver {
    const char* name;
    const char* sdlDriver;
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// The samples of a 16-bit wave file.
std::string waveSamples(const fs::path& file) {
    const std::string bytes = readFile(file);
    const std::size_t data = bytes.find("data", 12);
    return data == std::string::npos ? std::string() : bytes.substr(data + 8);
}

bool silentFrame(const std::string& frames, std::size_t frame) {
    return frames.compare(frame * kFrameBytes, kFrameBytes, std::string(kFrameBytes, '\0')) == 0;
}

struct Heard {
    std::size_t compared = 0;        // frames of the recording compared, from its first sound on
    std::size_t addedSilences = 0;   // runs of silence (a millisecond or more) where the soundtrack has sound
    std::size_t jumps = 0;           // places where the sound goes on from another place in the soundtrack
    bool lost = false;               // a place where it goes on with something that is not the soundtrack at all
    std::size_t lostAt = 0;
};

// Follows what the sink played through the soundtrack from the first sound of each (so a shift does not count), up
// to a tenth of a second before the last sound the sink played (the demo was stopped there). Where the two part,
// either the sink played silence the soundtrack does not have there (the soundtrack then goes on later by as much),
// or it went on from elsewhere in the soundtrack (a jump, found within a second either way).
Heard followTheSoundtrack(const std::string& recorded, const std::string& soundtrack) {
    Heard heard;
    const std::size_t recordedFrames = recorded.size() / kFrameBytes;
    const auto soundFrames = static_cast<long long>(soundtrack.size() / kFrameBytes);
    std::size_t r = 0, last = recordedFrames;
    long long s = 0;
    while (r < recordedFrames && silentFrame(recorded, r)) ++r;
    while (s < soundFrames && silentFrame(soundtrack, static_cast<std::size_t>(s))) ++s;
    while (last > r && silentFrame(recorded, last - 1)) --last;
    if (last < r + kRate / 10) return heard;
    last -= kRate / 10;
    const auto same = [&](std::size_t at, long long in) {
        return in >= 0 && in < soundFrames &&
               recorded.compare(at * kFrameBytes, kFrameBytes, soundtrack, static_cast<std::size_t>(in) * kFrameBytes, kFrameBytes) == 0;
    };
    long long offset = s - static_cast<long long>(r);  // soundtrack frame = recorded frame + offset
    for (std::size_t at = r; at < last && static_cast<long long>(at) + offset < soundFrames; ++at) {
        if (same(at, static_cast<long long>(at) + offset)) continue;
        if (silentFrame(recorded, at)) {
            std::size_t end = at;
            while (end < last && silentFrame(recorded, end)) ++end;
            if (end - at >= kRate / 1000) ++heard.addedSilences;
            offset -= static_cast<long long>(end - at);
            at = end - 1;
            continue;
        }
        constexpr std::size_t kMatch = 64;
        bool found = false;
        for (long long shift = -static_cast<long long>(kRate); shift <= static_cast<long long>(kRate) && !found; ++shift) {
            found = at + kMatch < last;
            for (std::size_t i = 0; found && i < kMatch; ++i) found = same(at + i, static_cast<long long>(at + i) + offset + shift);
            if (found) offset += shift;
        }
        if (!found) {
            heard.lost = true;
            heard.lostAt = at - r;
            break;
        }
        ++heard.jumps;
    }
    heard.compared = last - r;
    return heard;
}

// The run folder's data files, linked into a folder of the test's.
fs::path runFolderCopy(const fs::path& scratch) {
    const fs::path folder = scratch / "run";
    fs::create_directories(folder);
    for (const char* file : {kShoutOutStripFile, kSoundtrackFile}) fs::create_symlink(runDir() / file, folder / file);
    return folder;
}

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
    const fs::path scratch = scratchFolder();
    PrivateSoundServer server;
    ASSERT_TRUE(server.running()) << server.problem();
    VirtualDisplay display(1280, 720);
    ASSERT_TRUE(display.running());
    const fs::path sink = scratch / "sink.wav";
    SinkRecording recording(server, sink);
    ASSERT_TRUE(recording.started()) << "the recorder never took from the sink";

    auto demo = startDemo(runFolderCopy(scratch), server, display.name(), GetParam().sdlDriver);
    // Sixteen seconds of the show, counted in what the recorder has taken since the demo began to play.
    constexpr std::uintmax_t kShowBytes = 16 * kRate * kFrameBytes;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (playingStreams(server) == 0 && !demo->waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::uintmax_t before = fs::exists(sink) ? fs::file_size(sink) : 0;
    while ((fs::exists(sink) ? fs::file_size(sink) : 0) < before + kShowBytes && !demo->waitForEnd(0ms) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    demo->sendSignal(SIGTERM);
    const std::optional<ProcessEnd> end = demo->waitForEnd(60s);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 18) << demo->stderrText();

    const Heard heard = followTheSoundtrack(recording.stop(), waveSamples(runDir() / kSoundtrackFile));
    EXPECT_GE(heard.compared, 15 * kRate) << "the sink played too little of the show";
    EXPECT_FALSE(heard.lost) << "the sink played something else " << static_cast<double>(heard.lostAt) / kRate << " s in";
    EXPECT_EQ(heard.addedSilences, 0u) << "runs of silence the soundtrack does not have, in "
                                       << static_cast<double>(heard.compared) / kRate << " s";
    // Where the server itself skipped ahead: the soundtrack's samples all the same, but not all of them.
    RecordProperty("jumps", std::to_string(heard.jumps));
}

// The server goes (all three parts at once) while a 3 s soundtrack plays: the device stops asking for sound, and
// the demo still ends with the music's end.
TEST_P(DemoOnPipeWire, AServerGoneMidShowStillLetsAShortSoundtrackEndTheDemo) {
    const fs::path scratch = scratchFolder();
    PrivateSoundServer server;
    ASSERT_TRUE(server.running()) << server.problem();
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
                         testing::Values(Driver{"PipeWire", "pipewire"}, Driver{"PulseAudio", "pulseaudio"}),
                         [](const testing::TestParamInfo<Driver>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvanth::test

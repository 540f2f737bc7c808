// The demo's sound path when the disk does not behave, run from outside: a soundtrack whose reads never return
// holds no stop up, and one read slowly plays on the music's own clock and ends when the music does. The disk is a
// FUSE folder the test serves (tests/support/slow_folder.py).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "data_files.h"
#include "tests/support/demo_screen.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/slow_folder.h"
#include "tests/support/stop_requests.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wave_fixtures.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kFrameBytes = 4;  // the numbered frames: 16-bit stereo
constexpr std::size_t kRate = 44100;

fs::path sourceWithSoundtrack(const fs::path& scratch, double seconds) {
    return folderWithNumberedSoundtrack(scratch / "source", seconds);
}

std::unique_ptr<ChildProcess> startDemoIn(const fs::path& folder, std::map<std::string, std::optional<std::string>> environment) {
    ProcessOptions options;
    options.program = runDir() / "orvanth";
    options.workingDirectory = folder;
    environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment = environment;
    return std::make_unique<ChildProcess>(options);
}

std::optional<ScreenWindow> waitForTheWindow(const VirtualDisplay& display, ChildProcess& demo) {
    return waitForDemoWindow(display.name(), demo, 30s);
}

struct Stop {
    StopRequest request;
    int status;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stopRequestName(stop.request); }

// Where the disk holds the soundtrack's reads back for good: past its header, while the music plays; or from the
// first byte, while the soundtrack's open waits for the header and the demo takes no input (a stop request or a
// key ends that wait at once, and the demo then runs silent and takes the request as usual).
struct Hold {
    const char* name;
    std::size_t freeBytes;
};

void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.name; }

const Hold kPastTheHeader{"PastTheHeader", 4096};
const Hold kTheHeader{"TheHeader", 0};

class DemoOnAStalledDisk : public testing::TestWithParam<std::tuple<Hold, Stop>> {};

// Every way of stopping the demo still ends it, with its status.
TEST_P(DemoOnAStalledDisk, EndsWhileTheSoundtrackReadNeverReturns) {
    const auto& [hold, stop] = GetParam();
    const fs::path scratch = scratchFolder();
    std::unique_ptr<ChildProcess> demo;  // goes after the folder: only then can its held read, and it, end
    SlowFolder folder(sourceWithSoundtrack(scratch, 5.0), scratch / "disk", kSoundtrackFile, std::nullopt,
                      hold.freeBytes);
    ASSERT_TRUE(folder.mounted()) << "FUSE: " << folder.problem();
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    demo = startDemoIn(folder.path(), {{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}});
    const std::optional<ScreenWindow> window = waitForTheWindow(display, *demo);
    ASSERT_TRUE(window.has_value()) << demo->stderrText();
    ASSERT_TRUE(folder.waitForAHeldRead(30s)) << "the soundtrack was never read that far";

    // The read is still held, and stays so until the folder goes after the test; the kernel keeps the thread inside
    // it, and so the process, until then, but the program itself has ended.
    const std::optional<ProcessEnd> end = stopAndWaitForTheEnd(stop.request, display.name(), *window, *demo);
    ASSERT_TRUE(end.has_value()) << "the demo waits for the read";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal;
    EXPECT_EQ(end->exitCode, stop.status);
    EXPECT_EQ(demo->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DemoOnAStalledDisk,
                         testing::Combine(testing::Values(kPastTheHeader, kTheHeader),
                                          testing::Values(Stop{StopRequest::Escape, 0},
                                                          Stop{StopRequest::CloseRequest, 18},
                                                          Stop{StopRequest::Sigterm, 18},
                                                          Stop{StopRequest::Sigint, 18})),
                         [](const testing::TestParamInfo<std::tuple<Hold, Stop>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    stopRequestName(std::get<1>(param.param).request);
                         });

// Each read of a 5 s soundtrack takes half a second, longer than the sound it brings: the device plays silence where
// a sample was not read in time and every sample it does play at that sample's own place, and the music, and with
// it the demo, ends when its five seconds have been played.
TEST(DemoOnASlowDisk, TheMusicKeepsItsOwnClockAndEndsWithIt) {
    const fs::path scratch = scratchFolder();
    constexpr double kSeconds = 5.0;
    const std::string samples = numberedFrames(static_cast<std::size_t>(kSeconds * kRate));
    SlowFolder folder(sourceWithSoundtrack(scratch, kSeconds), scratch / "disk", kSoundtrackFile, 0.5);
    ASSERT_TRUE(folder.mounted()) << "FUSE: " << folder.problem();
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    const fs::path played = scratch / "played.raw";  // SDL's disk device writes each buffer it plays, in real time
    auto demo = startDemoIn(folder.path(), {{"DISPLAY", display.name()},
                                            {"SDL_AUDIODRIVER", "disk"},
                                            {"SDL_DISKAUDIOFILE", played.string()}});
    const std::optional<ProcessEnd> end = demo->waitForEnd(120s);
    ASSERT_TRUE(end.has_value()) << "the demo did not end by itself";
    EXPECT_EQ(end->exitCode, 18) << demo->stderrText();

    const std::string device = readFile(played);
    // Device time 0 is the play; before it the device played silence while paused. The first frame heard says
    // where the play was, and every other frame heard must be the sound's frame at the same distance from it.
    const std::size_t frames = device.size() / kFrameBytes;
    const auto frameAt = [&](const std::string& bytes, std::size_t frame) { return bytes.substr(frame * kFrameBytes, kFrameBytes); };
    const std::string silence(kFrameBytes, '\0');
    std::size_t first = 0;
    while (first < frames && frameAt(device, first) == silence) ++first;
    ASSERT_LT(first, frames) << "nothing was heard";
    const std::size_t heardFrame = numberedFrameIndex(frameAt(device, first));
    ASSERT_GE(first, heardFrame) << "the first frame heard is from before the play";
    const std::size_t playedAt = first - heardFrame;  // where the sound's frame 0 was due
    std::size_t heard = 0;
    for (std::size_t frame = playedAt; frame < frames && frame - playedAt < samples.size() / kFrameBytes; ++frame) {
        const std::string got = frameAt(device, frame);
        if (got == silence) continue;
        ++heard;
        if (got != frameAt(samples, frame - playedAt)) {
            ADD_FAILURE() << "device frame " << frame - playedAt << " after the play is another frame of the sound";
            break;
        }
    }
    EXPECT_GT(heard, 0u);
    // The device is closed when the demo ends, soon after the end notification: it has played the five seconds
    // and little more, not the silence of every late read on top.
    const double secondsPlayed = static_cast<double>(frames - playedAt) / kRate;
    EXPECT_GE(secondsPlayed, kSeconds);
    EXPECT_LT(secondsPlayed, kSeconds + 1.5);
}

}  // namespace
}  // namespace orvanth::test

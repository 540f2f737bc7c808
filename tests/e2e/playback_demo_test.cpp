// The built demo and its soundtrack, run from outside in a scratch folder on a small virtual screen of its own:
// the end of the music ends the demo with status 18; without playable music it runs until Escape (status 0).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"
#include "tools/common/child_process.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A small screen keeps the demo's frames cheap; the demo then renders at the screen's size.
const char* const virtualScreen = "-screen 0 256x144x24";

struct Finished {
    std::optional<int> exitCode;          // none when it had to be killed
    double seconds = 0.0;                 // from the start to the end of the process
    std::optional<double> playedFileSeconds;  // when the disk audio file first appeared, from the start
};

// Runs a command in its own process group with the given working folder and extra environment; stops the whole
// group if it outlives the time limit.
Finished run(const std::vector<std::string>& command, const fs::path& folder,
             const std::vector<std::pair<std::string, std::string>>& environment, double limitSeconds,
             const fs::path& watchedFile = {}) {
    const auto start = Clock::now();
    tools::ChildSettings settings;
    settings.ownProcessGroup = true;
    settings.defaultSignals = true;
    settings.workingDirectory = folder.string();
    settings.environment = tools::changedEnvironment({environment.begin(), environment.end()});
    tools::RunningChild child;
    int errorNumber = 0;
    Finished finished;
    if (!tools::startChild(command, settings, child, errorNumber)) {
        ADD_FAILURE() << "cannot start " << command.front() << ": " << std::strerror(errorNumber);
        return finished;
    }
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (true) {
        if (!finished.playedFileSeconds && !watchedFile.empty() && fs::exists(watchedFile)) finished.playedFileSeconds = elapsed();
        if (const std::optional<int> status = tools::waitForChildStatus(child, std::chrono::milliseconds(0))) {
            finished.seconds = elapsed();
            if (WIFEXITED(*status)) finished.exitCode = WEXITSTATUS(*status);
            return finished;
        }
        if (elapsed() > limitSeconds) {
            kill(-child.pid, SIGKILL);
            tools::waitForChild(child);
            finished.seconds = elapsed();
            return finished;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class DemoPlayback : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(name, '/', '_');
        folder_ = testBuildDir() / "playback_demo" / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    const fs::path& folder() const { return folder_; }
    static std::string demo() { return (runDir() / "orvanth").string(); }

private:
    fs::path folder_;
};

TEST_F(DemoPlayback, EndsWithStatus18ShortlyAfterTheSoundtrackEnds) {
    const WaveLayout layout;
    const std::string samples = toneSamples(layout, 0.5);
    writeFile(folder() / kSoundtrackFile, waveFileBytes(layout, samples));
    const fs::path played = folder() / "played.raw";

    const Finished finished = run({"xvfb-run", "-a", "-s", virtualScreen, demo()}, folder(),
                                  {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played.string()}}, 60.0, played);
    ASSERT_TRUE(finished.exitCode.has_value()) << "the demo did not end by itself";
    EXPECT_EQ(*finished.exitCode, 18);
    ASSERT_TRUE(finished.playedFileSeconds.has_value()) << "the soundtrack was never opened";
    // The audio device opens just before playback starts; the demo ends after the half second of music, soon.
    const double afterOpen = finished.seconds - *finished.playedFileSeconds;
    EXPECT_GE(afterOpen, 0.5);
    EXPECT_LT(afterOpen, 3.0);

    const std::string heard = playedAfterLeadingSilence(readFile(played), 4);
    ASSERT_GE(heard.size(), samples.size());
    EXPECT_TRUE(heard.compare(0, samples.size(), samples) == 0) << "the device received the soundtrack's samples";
}

// Sends Escape once the demo has run for two seconds, failing with 97 if it has already ended by then and with 98
// if it then takes more than three seconds to end.
const char* const escapeAfterTwoSeconds = R"(
"$0" & demo=$!
timeout 30 xdotool search --sync --name "Orvanth I" >/dev/null || exit 96
sleep 2
kill -0 $demo || exit 97
xdotool key Escape
escaped=$(date +%s%N)
wait $demo; status=$?
[ $(( ($(date +%s%N) - escaped) / 1000000 )) -lt 3000 ] || exit 98
exit $status
)";

struct Unplayable {
    const char* name;
    std::optional<std::string> bytes;  // the soundtrack file's content; none for no file at all
};

void PrintTo(const Unplayable& unplayable, std::ostream* out) { *out << unplayable.name; }

// A valid 48-byte wave file of two mono frames at a rate no soundtrack has.
std::string tinyWave(std::uint32_t rate) {
    const WaveLayout layout{wavePcm, 1, rate, 16};
    return waveFileBytes(layout, std::string("\x10\x20\x30\x40", 4));
}

// A header whose data chunk holds 3 bytes, less than a frame, in a file that holds a second of sound after it.
std::string headerOfNoWholeFrame() {
    const WaveLayout layout{wavePcm, 2, 44100, 16};
    return waveHeaderBytes(layout, 3) + toneSamples(layout, 1.0);
}

class DemoWithoutMusic : public DemoPlayback, public testing::WithParamInterface<Unplayable> {};

TEST_P(DemoWithoutMusic, RunsSilentlyUntilEscapeAndEndsWithStatus0) {
    if (GetParam().bytes) writeFile(folder() / kSoundtrackFile, *GetParam().bytes);
    const fs::path played = folder() / "played.raw";
    const Finished finished = run({"xvfb-run", "-a", "-s", virtualScreen, "sh", "-c", escapeAfterTwoSeconds, demo()}, folder(),
                                  {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played.string()}}, 60.0);
    ASSERT_TRUE(finished.exitCode.has_value()) << "the demo did not end at Escape";
    EXPECT_NE(*finished.exitCode, 97) << "the demo ended before Escape";
    EXPECT_NE(*finished.exitCode, 98) << "the demo took more than three seconds to end after Escape";
    EXPECT_EQ(*finished.exitCode, 0);
    EXPECT_FALSE(fs::exists(played)) << "no audio device was opened";
}

INSTANTIATE_TEST_SUITE_P(Table, DemoWithoutMusic,
                         testing::Values(Unplayable{"NoSoundtrack", std::nullopt},
                                         Unplayable{"SoundtrackNotAWaveFile", std::string("not a wave file\n")},
                                         Unplayable{"SoundtrackAtTenHz", tinyWave(10)},
                                         Unplayable{"SoundtrackAtOneHz", tinyWave(1)},
                                         Unplayable{"SoundtrackOfNoWholeFrame", headerOfNoWholeFrame()}),
                         [](const testing::TestParamInfo<Unplayable>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvanth::test

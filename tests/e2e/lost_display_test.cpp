// A display that goes away under a running program (the X server stops, a forwarded session drops): the demo ends
// as when its window is destroyed, the viewer with its one line, each within a few seconds, and neither is left
// behind talking to the dead connection.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

struct LostDisplayCase {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    const char* titlePrefix;
    int status;
    const char* lastLine;  // the last line on standard error; "" for none at all
};

void PrintTo(const LostDisplayCase& c, std::ostream* out) { *out << c.name; }

class LostDisplay : public testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostDisplay, EndsTheProgramWithinAFewSeconds) {
    const LostDisplayCase& c = GetParam();
    auto display = std::make_unique<VirtualDisplay>(320, 180);
    ASSERT_TRUE(display->running());
    ProcessOptions options;
    options.program = runDir() / c.program;
    options.arguments = c.arguments;
    options.workingDirectory = scratchFolder();
    std::filesystem::copy_file(runDir() / kShoutOutStripFile, options.workingDirectory / kShoutOutStripFile);
    // No soundtrack: the demo plays silent, and no end of the music ends it.
    options.environment = {{"DISPLAY", display->name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
    ChildProcess program(options);

    // Its window is up and shows a drawn frame (more than one colour on the screen).
    const auto drawn = [&] {
        if (!findMappedWindowTitled(display->name(), c.titlePrefix)) return false;
        const Screenshot shot = takeScreenshot(display->name());
        for (const Rgb& pixel : shot.pixels) {
            const Rgb& first = shot.pixels.front();
            if (pixel.r != first.r || pixel.g != first.g || pixel.b != first.b) return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!drawn()) {
        ASSERT_FALSE(program.waitForEnd(0ms)) << "ended before its window opened: " << program.stderrText();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no window titled " << c.titlePrefix;
        std::this_thread::sleep_for(50ms);
    }

    display.reset();  // the X server stops
    const std::optional<ProcessEnd> end = program.waitForEnd(10s);
    ASSERT_TRUE(end) << "still running 10 s after its display stopped";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal;
    EXPECT_EQ(end->exitCode, c.status) << program.stderrText();
    const std::string said = program.stderrText();
    if (*c.lastLine == '\0') {
        EXPECT_EQ(said, "") << "nothing is said, not even by Xlib";
    } else {
        EXPECT_TRUE(said.ends_with(std::string("\n") + c.lastLine + "\n") || said == std::string(c.lastLine) + "\n")
            << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LostDisplay,
    testing::Values(LostDisplayCase{"Demo", "orvanth", {}, "Orvanth I", 18, ""},
                    LostDisplayCase{"Viewer", "orvanth-view", {"--size", "320x180"}, "orvanth-view", 1,
                                    "orvanth-view: the display was lost: the viewer's window is gone"}),
    [](const testing::TestParamInfo<LostDisplayCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvanth::test

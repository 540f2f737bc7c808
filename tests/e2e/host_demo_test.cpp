// The built demo, run as a person would: on private virtual displays of other sizes, with arguments, ended with
// keys or a signal, and without any display at all. What every build does on the standard screen (its title and
// sculpture, Escape, a close request, the music's end, no strip, no soundtrack) is in tests/launched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <fstream>
#include <memory>
#include <thread>

#include "data_files.h"
#include "demo_facts.h"
#include "tests/fixtures/oversized_images.h"
#include "tests/support/demo_screen.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

// Puts a greetings strip in place of the built one, given the path it goes to.
using StripMaker = std::function<void(const std::filesystem::path& strip)>;

StripMaker stripOfBytes(const std::vector<std::uint8_t>& bytes) {
    return [&bytes](const std::filesystem::path& strip) {
        std::ofstream(strip, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
}

std::unique_ptr<ChildProcess> startDemo(const std::optional<std::string>& display,
                                        const std::vector<std::string>& arguments = {},
                                        std::map<std::string, std::optional<std::string>> environment = {},
                                        const StripMaker& makeStrip = {}) {
    ProcessOptions options;
    options.program = runDir() / "orvanth";
    options.arguments = arguments;
    // The greetings strip beside it, as in the run folder, but no soundtrack: silent, and no end of the music.
    options.workingDirectory = scratchFolder();
    const char* strip = kShoutOutStripFile;
    if (makeStrip) {
        makeStrip(options.workingDirectory / strip);
    } else {
        std::filesystem::copy_file(runDir() / strip, options.workingDirectory / strip);
    }
    environment["DISPLAY"] = display;
    environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment = environment;
    return std::make_unique<ChildProcess>(options);
}

void expectCleanExit(ChildProcess& demo, int code, const char* what) {
    const std::optional<ProcessEnd> end = demo.waitForEnd(60s);
    ASSERT_TRUE(end.has_value()) << what << ": the demo did not end";
    EXPECT_TRUE(end->exited) << what << ": ended by signal " << end->signal << (end->coreDumped ? " (core)" : "");
    EXPECT_EQ(end->exitCode, code) << what;
    EXPECT_EQ(demo.stderrText(), "") << what;
}

struct ScreenCase {
    const char* what;
    std::vector<std::string> arguments;
    int screenWidth;
    int screenHeight;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.what; }

class DemoOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DemoOnScreen, CoversTheScreenWithItsPictureAndEscapeEndsWithZero) {
    const ScreenCase& c = GetParam();
    VirtualDisplay display(c.screenWidth, c.screenHeight);
    ASSERT_TRUE(display.running());
    auto demo = startDemo(display.name(), c.arguments);
    const std::optional<ScreenWindow> window = waitForDemoWindow(display.name(), *demo, 30s);
    ASSERT_TRUE(window.has_value()) << demo->stderrText();
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->width, c.screenWidth);
    EXPECT_EQ(window->height, c.screenHeight);
    // The title is there from about 5 s of demo time on; software GL takes a while per frame.
    EXPECT_TRUE(waitForPicture(display.name(), *demo, showsTheTitle, 90s));

    ASSERT_TRUE(xdotool(display.name(), {"key", "Escape"}));
    expectCleanExit(*demo, kEscapeStatus, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DemoOnScreen,
    ::testing::Values(ScreenCase{"a screen that does not offer 1280 x 720 is used at its own size", {}, 320, 180},
                      ScreenCase{"command-line arguments change nothing",
                                 {"--windowed", "-w", "640", "-h", "480", kSoundtrackFile, "two words"},
                                 320,
                                 180}));

TEST(DemoKeys, EscapeHeldDownBeforeTheStartEndsWithZero) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    ASSERT_TRUE(xdotool(display.name(), {"keydown", "Escape"}));
    auto demo = startDemo(display.name());
    expectCleanExit(*demo, kEscapeStatus, "Escape held down");
    xdotool(display.name(), {"keyup", "Escape"});
}

// A 65-byte strip that declares 60000 x 60000 pixels (14 GB decoded) is refused from its header, so the demo runs
// on at once as without a strip: Escape right after the window opens ends it within moments, not minutes.
TEST(DemoStrip, AStripDeclaringAnEnormousImageDoesNotHoldUpEscape) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    const std::vector<std::uint8_t> strip = fixtures::oversizedPng();
    ASSERT_EQ(strip.size(), 65u);
    auto demo = startDemo(display.name(), {}, {}, stripOfBytes(strip));
    ASSERT_TRUE(waitForDemoWindow(display.name(), *demo, 30s).has_value()) << demo->stderrText();
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(xdotool(display.name(), {"key", "Escape"}));
    expectCleanExit(*demo, kEscapeStatus, "Escape with an enormous strip");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    // Start-up after the window opens (shaders, the first small frame) takes about a second on software GL;
    // decoding the strip as declared took 80 s.
    EXPECT_LT(seconds, 5.0) << "Escape was answered " << seconds << " s after the window opened";
}

// A FIFO in the strip's place is not opened (its open would wait for a writer for ever): the greetings stay blank
// and Escape ends the demo as usual.
TEST(DemoStrip, AFifoForTheStripIsNotOpened) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    auto demo = startDemo(display.name(), {}, {}, [](const std::filesystem::path& strip) {
        ASSERT_EQ(mkfifo(strip.c_str(), 0600), 0);
    });
    ASSERT_TRUE(waitForDemoWindow(display.name(), *demo, 30s).has_value()) << demo->stderrText();
    ASSERT_TRUE(xdotool(display.name(), {"key", "Escape"}));
    expectCleanExit(*demo, kEscapeStatus, "Escape with a FIFO for the strip");
}

struct EndCase {
    const char* what;
    void (*end)(const VirtualDisplay& display, const ScreenWindow& window, ChildProcess& demo);
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class DemoEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(DemoEnd, EndsWith18) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    auto demo = startDemo(display.name());
    const std::optional<ScreenWindow> window = waitForDemoWindow(display.name(), *demo, 30s);
    ASSERT_TRUE(window.has_value()) << demo->stderrText();
    GetParam().end(display, *window, *demo);
    expectCleanExit(*demo, kQuitStatus, GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DemoEnd,
    ::testing::Values(
        EndCase{"Alt+F4", [](const VirtualDisplay& display, const ScreenWindow&,
                             ChildProcess&) { ASSERT_TRUE(xdotool(display.name(), {"key", "alt+F4"})); }},
        EndCase{"SIGTERM",
                [](const VirtualDisplay&, const ScreenWindow&, ChildProcess& demo) { demo.sendSignal(SIGTERM); }},
        EndCase{"SIGINT",
                [](const VirtualDisplay&, const ScreenWindow&, ChildProcess& demo) { demo.sendSignal(SIGINT); }}));

// A stop signal as soon as the demo catches it, long before its window opens, still ends it through its window.
// (Before that moment the system is still loading the program, and the signal ends it the system's way.)
TEST(DemoEnd, AStopSignalRightAfterTheStartEndsWith18) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    for (const int signal : {SIGTERM, SIGINT}) {
        auto demo = startDemo(display.name());
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!demo->catchesSignal(signal) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100us);
        }
        demo->sendSignal(signal);
        expectCleanExit(*demo, kQuitStatus, signal == SIGTERM ? "an early SIGTERM" : "an early SIGINT");
    }
}

struct FailureCase {
    const char* what;
    bool ownDisplay;  // else the display named below, which does not exist, or none
    std::vector<std::string> serverArguments;
    std::optional<std::string> display;
    std::map<std::string, std::optional<std::string>> environment;
    std::string expectedLine;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class DemoCannotStart : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DemoCannotStart, SaysWhatIsMissingInOneLineAndEndsWith1) {
    const FailureCase& c = GetParam();
    std::optional<VirtualDisplay> display;
    std::optional<std::string> displayName = c.display;
    if (c.ownDisplay) {
        display.emplace(kVirtualScreenWidth, kVirtualScreenHeight, c.serverArguments);
        ASSERT_TRUE(display->running());
        displayName = display->name();
    }
    auto demo = startDemo(displayName, {}, c.environment);
    const std::optional<ProcessEnd> end = demo->waitForEnd(20s);
    ASSERT_TRUE(end.has_value()) << c.what << ": the demo did not end";
    EXPECT_TRUE(end->exited) << c.what << ": ended by signal " << end->signal;
    EXPECT_EQ(end->exitCode, kCannotStartStatus) << c.what;
    EXPECT_EQ(demo->stderrText(), c.expectedLine + "\n") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DemoCannotStart,
    ::testing::Values(
        FailureCase{"no display at all", false, {}, std::nullopt, {},
                    "orvanth: no display: there is no screen to open the demo's window on"},
        FailureCase{"a display that is not there", false, {}, ":4093", {},
                    "orvanth: no display: there is no screen to open the demo's window on"},
        FailureCase{"a display without GL", true, {"-extension", "GLX"}, std::nullopt, {},
                    "orvanth: no window: the display could not open the demo's full-screen GL window"},
        // The GL driver can be told to offer less than it has; the demo then finds GL 4.1.
        FailureCase{"GL older than 4.2", true, {}, std::nullopt, {{"MESA_GL_VERSION_OVERRIDE", "4.1COMPAT"}},
                    "orvanth: no suitable GL: GL 4.2 or later with the legacy vertex path is needed, found GL 4.1"}));

}  // namespace
}  // namespace orvanth::test

// The demo as a person runs it, whichever build: its title, its sculpture, its three ways to end, and how it runs
// without its data files.
#include "tests/launched/launched_demo.h"

#include <chrono>
#include <iostream>
#include <string>

#include "data_files.h"
#include "demo_facts.h"
#include "tests/support/demo_screen.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void LaunchedDemo::SetUp() {
    if (GetParam() == Launcher::Wine && !fs::exists(windowsPackage())) {
        GTEST_SKIP() << "the Windows package " << windowsPackage() << " is not there (scripts/build-windows.sh)";
    }
    display.emplace(kVirtualScreenWidth, kVirtualScreenHeight);
    ASSERT_TRUE(display->running());
    launcher = std::make_unique<DemoLauncher>(GetParam(), display->name());
    ASSERT_EQ(launcher->problem(), "");
    folder = scratchFolder() / "demo";
    ASSERT_TRUE(launcher->placeDemo(folder)) << "cannot place the " << launcherName(GetParam()) << " demo in "
                                             << folder;
}

void LaunchedDemo::TearDown() {
    demo.reset();
    if (launcher) launcher->settle();
}

void LaunchedDemo::startAndWaitForWindow() {
    demo = launcher->start(folder, display->name());
    // Wine's first start of a program in a new prefix takes a while on a busy machine.
    window = waitForDemoWindow(display->name(), *demo, 120s);
    ASSERT_TRUE(window.has_value()) << "no window; " << launcher->account(*demo);
}

void LaunchedDemo::expectEnd(int status, const char* what) {
    const std::optional<DemoEnd> end = launcher->waitForEnd(*demo, 60s);
    ASSERT_TRUE(end.has_value()) << what << ": the demo still runs 60 s later; " << launcher->account(*demo);
    EXPECT_EQ(end->status, status) << what << ": " << end->how << "; " << launcher->account(*demo);
    EXPECT_EQ(launcher->demoOutput(*demo), "") << what;
    // An end that took Wine's own crash to tell is named, though it passes.
    if (end->status && end->how != "status " + std::to_string(*end->status)) {
        std::cout << what << ": " << end->how << "\n";
    }
}

TEST_P(LaunchedDemo, CoversTheScreenShowsTheTitleAndEscapeEndsWith0) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->width, kVirtualScreenWidth);
    EXPECT_EQ(window->height, kVirtualScreenHeight);
    EXPECT_TRUE(waitForPicture(display->name(), *demo, showsTheTitle, 120s));
    ASSERT_TRUE(pressKeyAt(display->name(), *window, "Escape"));
    expectEnd(kEscapeStatus, "Escape");
}

// The sculpture grows in from 64 s and is in view from about 95 s on.
TEST_P(LaunchedDemo, DrawsTheSculpture) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    EXPECT_TRUE(waitForPicture(display->name(), *demo, showsTheSculpture, 300s));
    ASSERT_TRUE(pressKeyAt(display->name(), *window, "Escape"));
    expectEnd(kEscapeStatus, "Escape");
}

TEST_P(LaunchedDemo, ClosingTheWindowEndsWith18) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    ASSERT_TRUE(requestWindowClose(display->name(), window->id));
    expectEnd(kQuitStatus, "a close request");
}

// The music starts after the window opens, so its end comes at least its length after the window.
TEST_P(LaunchedDemo, TheEndOfTheMusicEndsWith18) {
    const WaveLayout layout;
    constexpr double kSeconds = 5.0;
    writeFile(folder / kSoundtrackFile, waveFileBytes(layout, toneSamples(layout, kSeconds)));
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    const auto opened = std::chrono::steady_clock::now();
    expectEnd(kQuitStatus, "a 5 s soundtrack");
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(), kSeconds)
        << "the demo ended before its music";
}

// Without the strip every pixel passes the greetings' test: the intro comes out all white.
TEST_P(LaunchedDemo, WithoutTheStripTheIntroIsAllWhiteAndEscapeEndsWith0) {
    fs::remove(folder / kShoutOutStripFile);
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    EXPECT_TRUE(waitForPicture(display->name(), *demo, isAllWhite, 120s));
    ASSERT_TRUE(pressKeyAt(display->name(), *window, "Escape"));
    expectEnd(kEscapeStatus, "Escape without the strip");
}

// Without the soundtrack there is no end of the music: the demo plays silent until Escape.
TEST_P(LaunchedDemo, WithoutTheSoundtrackItRunsSilentUntilEscape) {
    fs::remove(folder / kSoundtrackFile);
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindow());
    EXPECT_TRUE(waitForPicture(display->name(), *demo, showsTheTitle, 120s));
    ASSERT_TRUE(pressKeyAt(display->name(), *window, "Escape"));
    expectEnd(kEscapeStatus, "Escape without the soundtrack");
}

}  // namespace orvanth::test

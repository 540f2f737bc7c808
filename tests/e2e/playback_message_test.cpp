// The end of a playback reaches a real window of the platform stand-in through its message queue: one
// MM_MCINOTIFY taken off the queue by PeekMessageA and handed to the window procedure by DispatchMessageA, as the
// demo's frame loop does. Needs an X display (the suite runs under a virtual one).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the window procedure got from one MM_MCINOTIFY: wParam brings the notify flag, lParam the
// device id. The test holds it against the same message as it came off the queue.
struct Received {
    HWND window;
    WPARAM flag;
    LPARAM deviceId;
};

// At namespace scope because a window procedure is a plain function pointer and can capture
// nothing. Nothing empties it, so its size counts every notification dispatched since the process
// began.
std::vector<Received> dispatched;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        dispatched.push_back({window, wParam, lParam});
        return 0;
    }
    // Other messages need the default handling, those sent during creation too: under the Win32
    // rules a 0 in answer to WM_NCCREATE makes CreateWindowExA fail.
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createListeningWindow() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "playback listener";
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "playback listener", "playback listener", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

TEST(PlaybackMessages, TheEndOfPlaybackReachesTheWindowOnceThroughItsQueue) {
    const fs::path folder = testBuildDir() / "playback_message";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // SDL's disk driver writes the samples to a file, so no sound card is needed. Both variables
    // must be set before the first mciSendStringA.
    const ScopedVariable driver("SDL_AUDIODRIVER"), diskFile("SDL_DISKAUDIOFILE");
    driver.set("disk");
    diskFile.set((folder / "played.raw").string());
    const WaveLayout layout;
    writeFile(folder / "tone one.wav", waveFileBytes(layout, toneSamples(layout, 0.5)));

    HWND window = createListeningWindow();
    ASSERT_NE(window, nullptr) << "no window: is there an X display?";
    const std::string open = "open \"" + (folder / "tone one.wav").string() + "\" type waveaudio alias tone";
    ASSERT_EQ(mciSendStringA(open.c_str(), nullptr, 0, nullptr), 0u);
    // Taken before the play command, so a measured time can't come out shorter than the half
    // second of tone.
    const auto start = Clock::now();
    ASSERT_EQ(mciSendStringA("play tone notify", nullptr, 0, window), 0u);

    std::vector<std::pair<MSG, double>> taken;
    // Runs its full 1.8 seconds even after a notification has come, so that a second one would be
    // caught too.
    while (Clock::now() - start < std::chrono::milliseconds(1800)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Noted before the dispatch: `taken` shows what the queue held, `dispatched` what then
            // reached the window procedure.
            if (message.message == MM_MCINOTIFY)
                taken.emplace_back(message, std::chrono::duration<double>(Clock::now() - start).count());
            DispatchMessageA(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ASSERT_EQ(taken.size(), 1u) << "exactly one notification";
    EXPECT_EQ(taken[0].first.hwnd, window);
    EXPECT_EQ(taken[0].first.wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_NE(taken[0].first.lParam, 0) << "the device's id";
    EXPECT_GE(taken[0].second, 0.5);
    EXPECT_LT(taken[0].second, 1.0);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].window, window);
    EXPECT_EQ(dispatched[0].flag, MCI_NOTIFY_SUCCESSFUL);

    EXPECT_EQ(mciSendStringA("close tone", nullptr, 0, nullptr), 0u);
    DestroyWindow(window);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvanth::test

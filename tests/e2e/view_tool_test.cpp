// orvanth-view driven as a person drives it: on a private virtual display, with keys (xdotool), the time read from
// the window title, the picture read from the screen, and shader files edited while it runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data_files.h"
#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/pictures.h"
#include "tests/support/demo_screen.h"
#include "tests/support/process.h"
#include "tests/support/slow_folder.h"
#include "tests/support/stop_requests.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"
#include "tools/capture/capture_options.h"
#include "tools/common/option_values.h"
#include "tools/common/tool_report.h"
#include "tools/view/view_options.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Small, so that llvmpipe draws a frame in a fraction of a second. The screen is the window's size: the window
// covers it, and keys go to it under the pointer.
constexpr int kViewWidth = 320;
// At --scale 2 and 4 a 320x180 window divides evenly, to 160x90 and 80x45. At 8 the height does
// not: 180 / 8 = 22.5 is cut to 22, the 40x22 that the tests below expect.
constexpr int kViewHeight = 180;

struct Title {
    std::string text;
    std::string time;  // as shown, to the millisecond
    bool playing = false;
    std::string renderSize;  // "160x90 (1/2)"
    bool shaderError = false;
    std::string scriptProblem;  // "FILE:LINE: what" while the script file does not read
};

std::optional<Title> readTitle(const std::string& text) {
    static const std::regex pattern(
        R"(^orvanth-view  (\d+\.\d{3}) s  (playing|paused)  (\d+x\d+ \(1/\d+(?:, capped)?\))  \d+\.\d fps(  shader error)?(?:  (\S+:\d+: .+))?$)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    return Title{text, match[1].str(), match[2].str() == "playing", match[3].str(), match[4].matched, match[5].str()};
}

void writeText(const fs::path& file, const std::string& text) {
    // Written beside and renamed over, as editors save: the viewer never sees half a file.
    const fs::path temporary = file.string() + ".saving";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename below.
    std::ofstream(temporary, std::ios::binary) << text;
    // Both names are in one folder, so the rename replaces the old file in a single step.
    fs::rename(temporary, file);
}

class Viewer {
public:
    // `prepare` may put files into the viewer's working folder before it starts.
    explicit Viewer(const std::vector<std::string>& arguments,
                    const std::function<void(const fs::path& folder)>& prepare = {})
        : display_(kViewWidth, kViewHeight) {
        if (!display_.running()) return;
        if (prepare) prepare(folder_);
        ProcessOptions options;
        options.program = runDir() / "orvanth-view";
        // The screen's size for the window, unless the test names one.
        const bool sized = std::any_of(arguments.begin(), arguments.end(),
                                       [](const std::string& word) { return word.starts_with("--size"); });
        if (!sized) options.arguments = {"--size", std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight)};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        // The strip beside it as in the run folder (unless the test put something there), no soundtrack: it plays
        // silent.
        options.workingDirectory = folder_;
        if (!fs::exists(fs::symlink_status(folder_ / kShoutOutStripFile))) {
            fs::copy_file(runDir() / kShoutOutStripFile, folder_ / kShoutOutStripFile);
        }
        options.environment = {
            {"DISPLAY", display_.name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
        options.keepStdout = true;
        process_ = std::make_unique<ChildProcess>(options);
    }

    const fs::path& folder() const { return folder_; }
    // Valid only once display().running() has been found true, since the pointer is null
    // otherwise.
    ChildProcess& process() { return *process_; }
    const VirtualDisplay& display() const { return display_; }

    // Waits until the title says what `wanted` looks for (a frame has been drawn with it).
    testing::AssertionResult waitForTitle(const std::function<bool(const Title&)>& wanted, Title& seen,
                                          std::chrono::seconds timeout = 60s) {
        // The steady clock does not jump when the system time is set, so the timeout keeps its
        // length.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Kept for the failure message: the last title seen, or this text if no window was ever
        // found.
        std::string last = "(no window)";
        for (;;) {
            if (const auto window = findMappedWindowTitled(display_.name(), "orvanth-view")) {
                last = window->title;
                // Refreshed at each look, before the title is judged, so that after a move or
                // resize picture() cuts out the window where it now is.
                window_ = *window;
                if (const auto title = readTitle(window->title); title && wanted(*title)) {
                    seen = *title;
                    return testing::AssertionSuccess();
                }
            }
            // A zero wait asks only whether the process has ended. A viewer that stopped at its
            // start thus fails the test at once, with its stderr, instead of using up the timeout.
            if (process_->waitForEnd(0ms)) {
                return testing::AssertionFailure() << "the viewer ended: " << process_->stderrText();
            }
            // Checked after the look at the window, so even a very short timeout gets one look.
            if (std::chrono::steady_clock::now() >= deadline) {
                return testing::AssertionFailure() << "the title is still '" << last << "'";
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // The time must match to the millisecond, which suits a paused viewer. A playing one could
    // pass the wanted value between two polls 50 ms apart.
    testing::AssertionResult waitForTime(const std::string& time, Title& seen) {
        return waitForTitle([&](const Title& t) { return t.time == time; }, seen);
    }

    // The pointer is put inside the window first because the key goes to the window under it. True
    // says that the xdotool run gave a result, not that the viewer has acted on the key, so
    // callers wait for the effect separately.
    bool key(const std::string& name) {
        return runAndCapture({"xdotool", "mousemove", "10", "10", "key", name}, {{"DISPLAY", display_.name()}})
            .has_value();
    }

    // Needs the window id that waitForTitle() stored. The stored width and height stay the old
    // ones until the next waitForTitle() looks again.
    bool resizeWindow(int width, int height) {
        return runAndCapture({"xdotool", "windowsize", std::to_string(window_.id), std::to_string(width),
                              std::to_string(height)},
                             {{"DISPLAY", display_.name()}})
            .has_value();
    }

    // The window's pixels.
    Screenshot picture() const {
        // The whole screen is captured and the window cut out of it, using the position and size
        // from the last waitForTitle().
        const Screenshot screen = takeScreenshot(display_.name());
        Screenshot shot;
        shot.width = window_.width;
        shot.height = window_.height;
        // Pixels are added row by row from the top left, and the loops also stop at the screen's
        // edge. The rows fill width x height as long as the window lies within the screen, as
        // 320x180 does on a 320x180 screen.
        for (int y = window_.y; y < window_.y + window_.height && y < screen.height; ++y) {
            for (int x = window_.x; x < window_.x + window_.width && x < screen.width; ++x) {
                shot.pixels.push_back(screen.at(x, y));
            }
        }
        return shot;
    }

    // Takes a fresh picture for each try and passes as soon as one satisfies `wanted`. The picture
    // is tested before the deadline, so one that already fits passes at once.
    testing::AssertionResult waitForPicture(const std::function<bool(const Screenshot&)>& wanted,
                                            std::chrono::seconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!wanted(picture())) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return testing::AssertionFailure() << "the picture did not change as expected; stderr: "
                                                   << process_->stderrText();
            }
            std::this_thread::sleep_for(50ms);
        }
        return testing::AssertionSuccess();
    }

    // Searches all that was printed since the start, so a text that already appeared earlier
    // passes at once. To wait for a new event, look for words that were not printed before it.
    testing::AssertionResult waitForOutput(const std::string& text, std::chrono::seconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (process_->stdoutText().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return testing::AssertionFailure() << "no '" << text << "' in: " << process_->stdoutText();
            }
            std::this_thread::sleep_for(50ms);
        }
        return testing::AssertionSuccess();
    }

    // Escape, and the end with status 0.
    void quit() {
        // A fatal assertion here leaves quit() but not the test that called it.
        ASSERT_TRUE(key("Escape"));
        const std::optional<ProcessEnd> end = process_->waitForEnd(30s);
        ASSERT_TRUE(end.has_value()) << "Escape did not end the viewer";
        // Both parts are needed: a viewer killed by a signal did not exit by itself, whatever its
        // exitCode field holds.
        EXPECT_TRUE(end->exited && end->exitCode == 0) << "status " << end->exitCode << ", signal " << end->signal;
    }

private:
    // Declared first so that it is built first and destroyed last: the process is gone before its
    // display is taken away.
    VirtualDisplay display_;
    fs::path folder_ = scratchFolder();
    // A pointer because the process can start only inside the constructor's body, once the display
    // runs and the folder is filled.
    std::unique_ptr<ChildProcess> process_;
    // The window as waitForTitle() last saw it; picture() and resizeWindow() read it without
    // looking again.
    ScreenWindow window_;
};

// Equal to the last bit of each channel, with no tolerance. The sizes are compared first, which
// also keeps the index within both pixel lists.
bool samePicture(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i].r != b.pixels[i].r || a.pixels[i].g != b.pixels[i].g || a.pixels[i].b != b.pixels[i].b) {
            return false;
        }
    }
    return true;
}

// Whether the picture is made of uniform blocks of n x n window pixels (render pixels scaled up).
bool inBlocksOf(const Screenshot& shot, int n) {
    // Each pixel is compared with the top left pixel of its block, with blocks counted from the
    // window's corner. For n = 4 the pixel at x = 7 is held against x = 4. Blocks of 8 pass for n
    // = 4 too, so the caller checks the title for the exact scale.
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Rgb a = shot.at(x, y);
            const Rgb b = shot.at(x - x % n, y - y % n);
            if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
        }
    }
    return true;
}

// One key press, by xdotool's name for the key, and where it should lead. Steps form a chain: each
// starts from the time the one before it reached.
struct KeyStep {
    std::string key;
    std::string time;  // the title's time afterwards
};

// Waiting for the title after each key makes sure that the next key starts from a known time and
// that a failure names the key that caused it. The first failure ends the chain.
void pressAndExpect(Viewer& viewer, const std::vector<KeyStep>& steps) {
    for (const KeyStep& step : steps) {
        ASSERT_TRUE(viewer.key(step.key));
        Title title;
        ASSERT_TRUE(viewer.waitForTime(step.time, title)) << "after " << step.key;
    }
}

// Right and Left move by 1 s, with Shift by 10 s. The quarter second in the start time shows that
// a step is added to the current time and does not snap to whole seconds.
TEST(ViewKeys, MoveTheTimeAsTheyShould) {
    Viewer viewer({"--at", "100.25", "--paused", "--scale", "8"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTime("100.250", title));
    EXPECT_FALSE(title.playing);
    pressAndExpect(viewer, {{"Right", "101.250"},
                            {"shift+Right", "111.250"},
                            {"Left", "110.250"},
                            {"shift+Left", "100.250"},
                            {"Home", "0.000"},
                            {"Left", "0.000"},  // nothing before the start
                            {"shift+Left", "0.000"}});
    // From 0.000, 29 steps of 10 s make 290.000, the end of the script. The keys are sent without
    // waiting in between, and the total is checked once.
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(viewer.key("shift+Right"));
    ASSERT_TRUE(viewer.waitForTime("290.000", title)) << "nothing after the end of the script";
    viewer.quit();
}

TEST(ViewKeys, CutKeysLandExactlyOnTheCameraCuts) {
    Viewer viewer({"--at", "99.5", "--paused", "--scale", "8"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTime("99.500", title));
    // The cuts near by are keyed one step (2^-16 s) after 99, 100, 103, 103.75 and 104 s. The demo's tick at the
    // whole millisecond is still short of such a key, so the new shot is first seen one millisecond later.
    pressAndExpect(viewer, {{"Next", "100.001"}, {"Next", "103.001"}, {"Next", "103.751"}, {"Prior", "103.001"},
                            {"Prior", "100.001"}, {"Prior", "99.001"}, {"Next", "100.001"}});

    // The saved frame is the capture tool's picture at the same time, the new shot, not the old shot's last frame.
    ASSERT_TRUE(viewer.key("s"));
    ASSERT_TRUE(viewer.waitForOutput("saved orvanth-view-100.001s.png"));
    const auto saved = readPng(viewer.folder() / "orvanth-view-100.001s.png");
    ASSERT_TRUE(saved.has_value());
    const fs::path atCut = viewer.folder() / "cut.png";
    const fs::path before = viewer.folder() / "before.png";
    const std::string size = std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight);
    const std::string strip = (viewer.folder() / kShoutOutStripFile).string();
    for (const auto& [t, file] : {std::pair{"100.001", atCut}, std::pair{"100", before}}) {
        const RunResult run =
            runCapture({"--at", t, "--size", size, "--strip", strip, "--out", file.string()}, pipedOutput(), 120s);
        ASSERT_EQ(run.status, 0) << run.error;
    }
    EXPECT_EQ(largestDifference(*saved, *readPng(atCut)), 0);
    EXPECT_GT(largestDifference(*saved, *readPng(before)), 64) << "100 s is still the old shot";
    viewer.quit();
}

TEST(ViewPause, HoldsTheTimeAndThePicture) {
    Viewer viewer({"--at", "150", "--scale", "8"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.playing && t.time > "150.500"; }, title))
        << "it plays from 150 s";
    ASSERT_TRUE(viewer.key("space"));
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return !t.playing; }, title));
    const std::string pausedAt = title.time;
    std::this_thread::sleep_for(300ms);  // the last frame is on screen
    const Screenshot first = viewer.picture();
    std::this_thread::sleep_for(1500ms);
    const Screenshot second = viewer.picture();
    EXPECT_TRUE(samePicture(first, second));
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return !t.playing; }, title));
    EXPECT_EQ(title.time, pausedAt);

    ASSERT_TRUE(viewer.key("space"));
    ASSERT_TRUE(viewer.waitForTitle([&](const Title& t) { return t.playing && t.time > pausedAt; }, title))
        << "it plays on from where it stopped";
    EXPECT_LT(title.time, "155.000");
    viewer.quit();
    // Without a soundtrack it plays silent, and says so once.
    const std::string error = viewer.process().stderrText();
    const std::string mention = std::string("orvanth-view: cannot use the soundtrack ") + kSoundtrackFile +
                                ": it is not there; the viewer plays silent";
    const auto firstMention = error.find(mention);
    EXPECT_NE(firstMention, std::string::npos) << error;
    EXPECT_EQ(error.find("plays silent", firstMention + mention.size()), std::string::npos) << error;
}

// A FIFO for the strip or the soundtrack is not opened (its open would wait for a writer for ever). Under the
// default names the viewer says so, draws, and Escape ends it; named on the command line, it is refused in one
// line before a window opens. The options' values mean the same after a space or an equals sign.
TEST(ViewDataFiles, AFifoForTheStripOrTheSoundtrackIsNotOpened) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--at", "150", "--paused", "--scale", "8"},
          std::vector<std::string>{"--at=150", "--paused", "--scale=8"}}) {
        SCOPED_TRACE(arguments.front());
        Viewer viewer(arguments, [](const fs::path& folder) {
            ASSERT_EQ(mkfifo((folder / kShoutOutStripFile).c_str(), 0600), 0);
            ASSERT_EQ(mkfifo((folder / kSoundtrackFile).c_str(), 0600), 0);
        });
        ASSERT_TRUE(viewer.display().running());
        Title title;
        ASSERT_TRUE(viewer.waitForTime("150.000", title));
        EXPECT_FALSE(title.playing);
        EXPECT_EQ(title.renderSize, "40x22 (1/8)");
        viewer.quit();
        const std::string error = viewer.process().stderrText();
        EXPECT_NE(error.find("cannot use the strip " + std::string(kShoutOutStripFile) +
                             ": it is not a regular file (a FIFO, a folder or a device); the greetings stay blank"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("cannot use the soundtrack " + std::string(kSoundtrackFile) +
                             ": it is not a regular file (a FIFO, a folder or a device); the viewer plays silent"),
                  std::string::npos)
            << error;
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--strip", "strip.fifo"}, std::vector<std::string>{"--soundtrack=sound.fifo"}}) {
        SCOPED_TRACE(arguments.front());
        Viewer viewer(arguments, [](const fs::path& folder) {
            ASSERT_EQ(mkfifo((folder / "strip.fifo").c_str(), 0600), 0);
            ASSERT_EQ(mkfifo((folder / "sound.fifo").c_str(), 0600), 0);
        });
        const auto end = viewer.process().waitForEnd(30s);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->exitCode, 2);
        const std::string error = viewer.process().stderrText();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(": it is not a regular file (a FIFO, a folder or a device)\n"), std::string::npos) << error;
    }
}

// --measure N: after the warm-up N frames at the starting time, one JSON line with what was drawn and how fast,
// status 0; each option means the same after a space or an equals sign.
TEST(ViewMeasure, PrintsOneJsonLineOfItsFramesAndEnds) {
    // The arguments of one run and the figures its JSON line must hold.
    struct Case {
        std::vector<std::string> arguments;
        int renderWidth, renderHeight, scale;
        double at;
        int frames;
    };
    // The first case gets its 320x180 window from Viewer, so scale 4 gives 80x45. The last case
    // names neither --scale nor --at and so checks their defaults, 1 and 0.
    for (const Case& c : std::vector<Case>{
             {{"--scale", "4", "--at", "150", "--measure", "2"}, 80, 45, 4, 150.0, 2},
             {{"--size=320x180", "--scale=8", "--at=30.5", "--measure=3"}, 40, 22, 8, 30.5, 3},
             {{"--size", "160x90", "--measure", "1"}, 160, 90, 1, 0.0, 1}}) {
        SCOPED_TRACE(c.arguments.front());
        Viewer viewer(c.arguments);
        ASSERT_TRUE(viewer.display().running());
        // No key is sent: the viewer has to end by itself after its frames.
        const auto end = viewer.process().waitForEnd(60s);
        ASSERT_TRUE(end.has_value()) << "the measurement did not end";
        EXPECT_EQ(end->exitCode, 0) << viewer.process().stderrText();
        const std::string out = viewer.process().stdoutText();
        ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // object, so the assertion below fails with the output instead of an exception being
        // thrown.
        const nlohmann::json figures = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(figures.is_object()) << out;
        EXPECT_EQ(figures["render"]["width"], c.renderWidth);
        EXPECT_EQ(figures["render"]["height"], c.renderHeight);
        // Only the width can be worked back this way: 40 * 8 = 320, but 22 * 8 = 176, not the
        // window's 180, because the height was rounded down.
        EXPECT_EQ(figures["window"]["width"], c.renderWidth * c.scale);
        EXPECT_EQ(figures["scale"], c.scale);
        // The divisor used equals the scale asked for as long as the size is not capped, which the
        // next check confirms.
        EXPECT_EQ(figures["divisor"], c.scale);
        EXPECT_EQ(figures["capped"], false);
        EXPECT_EQ(figures["at"], c.at);
        EXPECT_EQ(figures["frames"], c.frames);
        const double seconds = figures["seconds"];
        EXPECT_GT(seconds, 0.0);
        // The rate must be the frames divided by the seconds printed beside it, within one part in
        // 10^9 for floating-point rounding.
        EXPECT_NEAR(figures["fps"].get<double>(), c.frames / seconds, 1e-9 * c.frames / seconds);
        EXPECT_TRUE(figures["renderer"].is_string());
    }
}

// Escape before the frames are drawn: no figures, one line, the status of work stopped.
TEST(ViewMeasure, StoppedBeforeItsFramesItPrintsNothingAndEndsAsStopped) {
    Viewer viewer({"--scale", "8", "--at", "150", "--measure", "10000"});
    ASSERT_TRUE(viewer.display().running());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!findMappedWindowTitled(viewer.display().name(), "orvanth-view") &&
           std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(viewer.process().waitForEnd(0ms).has_value()) << viewer.process().stderrText();
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(viewer.key("Escape"));
    const auto end = viewer.process().waitForEnd(30s);
    ASSERT_TRUE(end.has_value()) << "Escape did not end the measurement";
    EXPECT_EQ(end->exitCode, tools::kExitStopped);
    EXPECT_EQ(viewer.process().stdoutText(), "");
    const std::string error = viewer.process().stderrText();
    EXPECT_EQ(error.rfind("orvanth-view: the measurement was stopped after ", 0), 0u) << error;
    EXPECT_NE(error.find(" of 10000 frames\n"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// A window far larger than the GL draws quickly is drawn coarser, says so in its title, and still ends on Escape
// while a frame is being drawn.
TEST(ViewScale, AHugeWindowIsDrawnCoarserAndEndsOnEscape) {
    // The window is far larger than the screen, so this test reads the title and takes no picture.
    Viewer viewer({"--at", "150", "--paused", "--size", "8000x8000"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    // Accepts the first title that readTitle() can parse, with a longer timeout than usual for so
    // large a window.
    ASSERT_TRUE(viewer.waitForTitle([](const Title&) { return true; }, title, 120s));
    // 8000 / 6 = 1333.3, cut to 1333. A divisor of 6 is not among the values --scale takes, 1, 2,
    // 4 and 8.
    EXPECT_EQ(title.renderSize, "1333x1333 (1/6, capped)");
    viewer.quit();
}

TEST(ViewScale, ChangesTheRenderSizeAndScalesThePictureUp) {
    Viewer viewer({"--at", "150", "--paused", "--scale", "2"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "160x90 (1/2)"; }, title));
    ASSERT_TRUE(viewer.key("minus"));
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "80x45 (1/4)"; }, title));
    // A leftover picture at 1/2 has blocks of 2 and fails this where the two halves of a block of
    // 4 differ, so the wait lasts until the coarser frame is on screen.
    EXPECT_TRUE(viewer.waitForPicture([](const Screenshot& shot) { return inBlocksOf(shot, 4); }));
    // From 1/4 the first minus gives 1/8, the second changes nothing, and one plus leads back to
    // 1/4. If the second had gone on to a coarser step, the plus would end at 1/8.
    ASSERT_TRUE(viewer.key("minus"));
    ASSERT_TRUE(viewer.key("minus"));  // no coarser than 1/8
    ASSERT_TRUE(viewer.key("plus"));
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "80x45 (1/4)"; }, title));
    // 1/4 to 1/2 to 1/1, and the third press has no finer step to go to.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(viewer.key("plus"));  // no finer than 1/1
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "320x180 (1/1)"; }, title));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(inBlocksOf(viewer.picture(), 2)) << "at full size neighbouring pixels differ";
    EXPECT_EQ(title.time, "150.000") << "a new size draws the same moment";
    viewer.quit();
}

TEST(ViewScale, AResizedWindowRendersAtItsNewSize) {
    Viewer viewer({"--at", "150", "--paused", "--scale", "2"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "160x90 (1/2)"; }, title));
    // Uses the window id stored by the wait above. Half of 200x100 is 100x50, while the scale
    // stays 1/2.
    ASSERT_TRUE(viewer.resizeWindow(200, 100));
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.renderSize == "100x50 (1/2)"; }, title));
    EXPECT_EQ(title.time, "150.000");
    viewer.quit();
}

// The share of pixels whose red and blue are both 0: near 1 once the composite writes green only.
double greenOnlyShare(const Screenshot& shot) {
    long count = 0;
    for (const Rgb& p : shot.pixels) count += (p.r == 0 && p.b == 0) ? 1 : 0;
    // An empty picture counts as 0, which avoids dividing by zero. Black pixels do count, as their
    // red and blue are 0 too, so the test first checks that the untouched picture has a low share.
    return shot.pixels.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(shot.pixels.size());
}

TEST(ViewShaders, AnEditIsSeenABrokenEditKeepsTheLastPictureAndAFixRecovers) {
    // A copy of the shader folder, in the viewer's working folder.
    Viewer viewer({"--at", "150", "--paused", "--scale", "4", "--shaders", "shaders"}, [](const fs::path& folder) {
        fs::create_directories(folder / "shaders");
        for (const auto& entry : fs::directory_iterator(sourceDir() / "shaders")) {
            if (entry.path().extension() == ".glsl") {
                fs::copy_file(entry.path(), folder / "shaders" / entry.path().filename());
            }
        }
    });
    ASSERT_TRUE(viewer.display().running());
    const fs::path shaders = viewer.folder() / "shaders";
    Title title;
    ASSERT_TRUE(viewer.waitForTime("150.000", title));
    EXPECT_FALSE(title.shaderError);
    std::this_thread::sleep_for(300ms);
    const Screenshot original = viewer.picture();
    ASSERT_LT(greenOnlyShare(original), 0.5);

    // An edit that changes the colour: the composite keeps only the green channel.
    const fs::path composite = shaders / "composite.glsl";
    const std::string text = readFile(composite);
    const std::string line = "    fragColor = S + bloom;";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    std::string green = text;
    green.replace(at, line.size(), "    fragColor = vec4(0.0, (S + bloom).g, 0.0, 1.0);");
    writeText(composite, green);
    EXPECT_TRUE(viewer.waitForOutput("composite.glsl changed: built the composite program again in", 10s));
    EXPECT_TRUE(viewer.waitForPicture([](const Screenshot& shot) { return greenOnlyShare(shot) > 0.99; }, 10s));
    const Screenshot greenPicture = viewer.picture();

    // A broken edit on line 5 of the file: the log names the file and line, the title says so, and the last good
    // picture stays.
    std::string broken = green;
    std::size_t lineFive = 0;
    for (int i = 0; i < 4; ++i) lineFive = broken.find('\n', lineFive) + 1;
    broken.insert(lineFive, "this is not a shader;\n");
    writeText(composite, broken);
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.shaderError; }, title, 10s));
    EXPECT_NE(viewer.process().stderrText().find("the composite program does not compile"), std::string::npos)
        << viewer.process().stderrText();
    EXPECT_NE(viewer.process().stderrText().find("composite.glsl:5:"), std::string::npos)
        << viewer.process().stderrText();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(samePicture(viewer.picture(), greenPicture));
    EXPECT_FALSE(viewer.process().waitForEnd(0ms).has_value()) << "the viewer is still running";
    const std::string logOnce = viewer.process().stderrText();

    // Seeking while broken rebuilds nothing and prints nothing more.
    ASSERT_TRUE(viewer.key("Right"));
    ASSERT_TRUE(viewer.waitForTime("151.000", title));
    EXPECT_TRUE(title.shaderError);
    EXPECT_EQ(viewer.process().stderrText(), logOnce);
    ASSERT_TRUE(viewer.key("Left"));
    ASSERT_TRUE(viewer.waitForTime("150.000", title));

    // The fix: back to the original text, the original picture and no error. Only the composite pass is drawn
    // again, over the scene and blur pictures already there; the result is the same picture to the pixel.
    writeText(composite, text);
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return !t.shaderError; }, title, 10s));
    EXPECT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return samePicture(shot, original); }, 10s));

    // A file two programs share builds both again, and only them.
    writeText(shaders / "blur.glsl", readFile(shaders / "blur.glsl") + "// a comment\n");
    EXPECT_TRUE(viewer.waitForOutput(
        "blur.glsl changed: built the horizontal blur program, the vertical blur program again in", 10s));
    EXPECT_TRUE(samePicture(viewer.picture(), original)) << "only the passes from the blur on were drawn again";
    viewer.quit();
    EXPECT_EQ(viewer.process().stderrText(), logOnce);
}

// The rows y0 to y1 of two pictures are the same.
bool sameRows(const Screenshot& a, const Screenshot& b, int y0, int y1) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.at(x, y);
            const Rgb q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    }
    return true;
}

// The demo's script copied into the viewer's working folder, as script.keys.
void copyScript(const fs::path& folder) { fs::copy_file(sourceDir() / "animation/script.keys", folder / "script.keys"); }

// The camera's position row at 16 s as the script writes it.
constexpr const char* kRowAt16 = "\n  16                0  -1.35         38\n";

TEST(ViewScript, AKeyChangedInTheFileChangesThePictureABrokenSaveKeepsItAndAFixRecovers) {
    Viewer viewer({"--at", "16", "--paused", "--scale", "2", "--script", "script.keys"}, copyScript);
    ASSERT_TRUE(viewer.display().running());
    const fs::path file = viewer.folder() / "script.keys";
    const std::string original = readFile(file);
    Title title;
    ASSERT_TRUE(viewer.waitForTime("16.000", title));
    EXPECT_EQ(title.scriptProblem, "");
    std::this_thread::sleep_for(300ms);
    const Screenshot before = viewer.picture();

    // The camera's z at 16 s from 38 to 30: closer, a different picture.
    std::string closer = original;
    ASSERT_NE(closer.find(kRowAt16), std::string::npos);
    closer.replace(closer.find(kRowAt16), std::string(kRowAt16).size(), "\n  16                0  -1.35         30\n");
    writeText(file, closer);
    EXPECT_TRUE(viewer.waitForOutput("script.keys changed: new picture", 10s));
    ASSERT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return !samePicture(shot, before); }, 10s));
    std::this_thread::sleep_for(300ms);
    const Screenshot edited = viewer.picture();

    // A save that does not read: its file and line in the title, the picture as it was.
    std::string broken = closer;
    const std::size_t at = broken.find("\n  16                0  -1.35         30\n");
    const long line = std::count(broken.begin(), broken.begin() + static_cast<long>(at), '\n') + 2;
    broken.replace(at + 1, 4, "  16x");
    writeText(file, broken);
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return !t.scriptProblem.empty(); }, title, 10s));
    EXPECT_EQ(title.scriptProblem, "script.keys:" + std::to_string(line) +
                                       ": '16x' is not a time (a number, or T+step, T-frame, T+frame, T+frame+step)");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(samePicture(viewer.picture(), edited));
    EXPECT_FALSE(viewer.process().waitForEnd(0ms).has_value()) << "the viewer is still running";

    // Mended: the problem goes, the script as first read gives the first picture again.
    writeText(file, original);
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.scriptProblem.empty(); }, title, 10s));
    EXPECT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return samePicture(shot, before); }, 10s));
    viewer.quit();
}

// The cut keys go to the cuts of the script file: the cut at 46 s moved to 47 s in the file is where Page Down
// lands, and a save that moves it back is followed.
TEST(ViewScript, CutKeysFollowTheScriptFile) {
    const std::string pair = "\n  46           -10.73  -3.28      29.44\n  46+step      -10.73  -3.28       22.6\n";
    const std::string moved = "\n  47           -10.73  -3.28      29.44\n  47+step      -10.73  -3.28       22.6\n";
    const std::string original = readFile(sourceDir() / "animation/script.keys");
    ASSERT_NE(original.find(pair), std::string::npos);
    std::string later = original;
    later.replace(later.find(pair), pair.size(), moved);
    Viewer viewer({"--at", "40", "--paused", "--scale", "8", "--script", "script.keys"},
                  [&](const fs::path& folder) { writeText(folder / "script.keys", later); });
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTime("40.000", title));
    pressAndExpect(viewer, {{"Next", "47.001"}, {"Next", "84.001"}, {"Prior", "47.001"}});
    writeText(viewer.folder() / "script.keys", original);
    ASSERT_TRUE(viewer.waitForOutput("script.keys changed: new picture", 10s));
    pressAndExpect(viewer, {{"Home", "0.000"}, {"Next", "46.001"}});
    viewer.quit();
}

TEST(ViewPanel, TabShowsItAKeyNudgedAndSavedChangesItsRowAloneAndUndoRestoresIt) {
    Viewer viewer({"--at", "16", "--paused", "--scale", "2", "--script", "script.keys"}, copyScript);
    ASSERT_TRUE(viewer.display().running());
    const fs::path file = viewer.folder() / "script.keys";
    const std::string original = readFile(file);
    Title title;
    ASSERT_TRUE(viewer.waitForTime("16.000", title));
    std::this_thread::sleep_for(300ms);
    const Screenshot plain = viewer.picture();
    // The panel covers the lower part of the window; above it the picture shows.
    const int above = kViewHeight * 4 / 10;

    ASSERT_TRUE(viewer.key("Tab"));
    ASSERT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return !samePicture(shot, plain); }, 10s));
    const Screenshot withPanel = viewer.picture();
    EXPECT_TRUE(sameRows(withPanel, plain, 0, above)) << "the picture above the panel is the same";
    EXPECT_FALSE(sameRows(withPanel, plain, above, kViewHeight)) << "the panel is drawn";

    // The camera's key at 16 s chosen (the first key at the playhead) and its x raised by ten steps of 0.1.
    ASSERT_TRUE(viewer.key("period"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(viewer.key("Up"));
    ASSERT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return !sameRows(shot, plain, 0, above); }, 10s))
        << "the edit shows in the picture";
    ASSERT_TRUE(viewer.key("ctrl+s"));
    ASSERT_TRUE(viewer.waitForOutput("saved script.keys", 10s));
    std::string expected = original;
    expected.replace(expected.find(kRowAt16), std::string(kRowAt16).size(), "\n  16                1  -1.35         38\n");
    EXPECT_EQ(readFile(file), expected) << "that row changed and nothing else";

    // Undone step by step and saved again: the file as it was, the picture as it was.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(viewer.key("ctrl+z"));
    ASSERT_TRUE(viewer.key("ctrl+s"));
    const auto saves = [&] {
        const std::string out = viewer.process().stdoutText();
        int count = 0;
        for (std::size_t at = out.find("saved script.keys"); at != std::string::npos;
             at = out.find("saved script.keys", at + 1)) {
            ++count;
        }
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (saves() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(saves(), 2) << viewer.process().stdoutText();
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return sameRows(shot, plain, 0, above); }, 10s));

    // Hidden again: the picture alone.
    ASSERT_TRUE(viewer.key("Tab"));
    EXPECT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return samePicture(shot, plain); }, 10s));
    viewer.quit();
}

TEST(ViewPanel, WithoutAScriptFileItIsReadOnly) {
    Viewer viewer({"--at", "16", "--paused", "--scale", "4"});
    ASSERT_TRUE(viewer.display().running());
    Title title;
    ASSERT_TRUE(viewer.waitForTime("16.000", title));
    std::this_thread::sleep_for(300ms);
    const Screenshot plain = viewer.picture();
    ASSERT_TRUE(viewer.key("Tab"));
    ASSERT_TRUE(viewer.waitForPicture([&](const Screenshot& shot) { return !samePicture(shot, plain); }, 10s));
    ASSERT_TRUE(viewer.key("period"));
    ASSERT_TRUE(viewer.key("Up"));
    ASSERT_TRUE(viewer.key("ctrl+s"));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (viewer.process().stderrText().find("read-only") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(viewer.process().stderrText().find(
                  "orvanth-view: the built-in script is read-only: run orvanth-view --script animation/script.keys"),
              std::string::npos)
        << viewer.process().stderrText();
    EXPECT_TRUE(sameRows(viewer.picture(), plain, 0, kViewHeight * 4 / 10)) << "nothing was edited";
    EXPECT_EQ(std::distance(fs::directory_iterator(viewer.folder()), fs::directory_iterator()), 1)
        << "nothing was written beside the strip";

    // A click on the curves right of the playhead seeks there: later than 16 s, within the window shown.
    ASSERT_TRUE(runAndCapture({"xdotool", "mousemove", std::to_string(kViewWidth - 10), std::to_string(kViewHeight - 20),
                               "click", "1"},
                              {{"DISPLAY", viewer.display().name()}})
                    .has_value());
    ASSERT_TRUE(viewer.waitForTitle([](const Title& t) { return t.time != "16.000"; }, title, 10s));
    EXPECT_GT(std::stod(title.time), 16.0);
    EXPECT_LT(std::stod(title.time), 20.0);
    viewer.quit();
}

TEST(ViewCommandLine, HelpListsTheKeysAndBadArgumentsGetOneLineAndStatus2) {
    const auto run = [](const std::vector<std::string>& args) {
        ProcessOptions options;
        options.program = runDir() / "orvanth-view";
        options.arguments = args;
        options.keepStdout = true;
        options.environment["DISPLAY"] = std::nullopt;
        auto process = std::make_unique<ChildProcess>(options);
        const auto end = process->waitForEnd(20s);
        EXPECT_TRUE(end.has_value());
        return std::pair{end.value_or(ProcessEnd{}).exitCode, std::move(process)};
    };
    {
        const auto [status, process] = run({"--help"});
        EXPECT_EQ(status, 0);
        const std::string help = process->stdoutText();
        EXPECT_NE(help.find("Page Up / Page Down"), std::string::npos) << help;
        // Every option on a line of its own, with the values its check takes.
        std::string scales;
        for (const int scale : view::kScales) scales += (scales.empty() ? "" : ", ") + std::to_string(scale);
        scales.replace(scales.rfind(", "), 2, " or ");
        struct Case {
            const char* option;
            std::vector<std::string> said;
        };
        for (const Case& c : std::vector<Case>{
                 {"--at", {"0 to " + tools::shortestDecimal(view::kScriptEnd), "default 0"}},
                 {"--paused", {}},
                 {"--size",
                  {tools::rangeText(tools::kSides), tools::sizeText(view::kDefaultWidth, view::kDefaultHeight)}},
                 {"--scale", {scales, "default 1"}},
                 {"--shaders", {}},
                 {"--strip", {std::string("default ") + kShoutOutStripFile}},
                 {"--soundtrack", {std::string("default ") + kSoundtrackFile}},
                 {"--measure", {tools::rangeText(view::kMeasureFrameRange), "excludes --paused"}}}) {
            const std::size_t at = help.find("\n  " + std::string(c.option) + " ", help.find("Options:"));
            ASSERT_NE(at, std::string::npos) << c.option << " in:\n" << help;
            const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
            for (const std::string& said : c.said) {
                EXPECT_NE(line.find(said), std::string::npos) << said << " in: " << line;
            }
        }
    }
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {{"--scale", "3"}, "orvanth-view: --scale: '3' is not 1, 2, 4 or 8 (--help lists the options)\n"},
             {{"--at=-2"},
              "orvanth-view: --at: '-2' is not a time in seconds from 0 to 290 (--help lists the options)\n"},
             {{"--at", "soon"},
              "orvanth-view: --at: 'soon' is not a time in seconds from 0 to 290 (--help lists the options)\n"},
             {{"--window"},
              "orvanth-view: not expected: --window (--help lists the options)\n"},
             {{"--scale"}, "orvanth-view: --scale: 1 required N:1, 2, 4 or 8 missing (--help lists the options)\n"},
             {{"--measure", "2", "--paused"}, "orvanth-view: --paused excludes --measure (--help lists the options)\n"},
             {{"--shaders", "/no/such/folder"},
              "orvanth-view: cannot use the shaders folder /no/such/folder: it is not there\n"}}) {
        const auto [status, process] = run(c.args);
        EXPECT_EQ(status, 2) << c.args.front();
        EXPECT_EQ(process->stderrText(), c.line);
        EXPECT_EQ(process->stdoutText(), "");
    }
}

TEST(ViewCommandLine, AShaderFolderWithoutTheFilesIsRefused) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--shaders", "empty"}, std::vector<std::string>{"--shaders=empty"}}) {
        Viewer viewer(arguments, [](const fs::path& folder) { fs::create_directories(folder / "empty"); });
        ASSERT_TRUE(viewer.display().running());
        const auto end = viewer.process().waitForEnd(30s);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->exitCode, 2);
        EXPECT_EQ(viewer.process().stderrText(),
                  "orvanth-view: cannot use the shaders folder empty: cannot read vertex.glsl there (it is not there)\n");
    }
}

TEST(ViewCommandLine, AScriptThatDoesNotReadIsRefusedWithItsLine) {
    struct Case {
        const char* script;
        const char* said;
    };
    for (const Case& c : {Case{"track ro 3\n  0 1 2\n", "orvanth-view: broken.keys:2: a row of 'ro' is a time and 3 values, not 2\n"},
                          Case{nullptr, "orvanth-view: none.keys: no such file\n"}}) {
        const std::string name = c.script != nullptr ? "broken.keys" : "none.keys";
        Viewer viewer({"--script", name}, [&](const fs::path& folder) {
            if (c.script != nullptr) writeText(folder / name, c.script);
        });
        ASSERT_TRUE(viewer.display().running());
        const auto end = viewer.process().waitForEnd(30s);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->exitCode, 2);
        EXPECT_EQ(viewer.process().stderrText(), c.said);
    }
}

// The viewer playing its soundtrack from a folder whose reads of it never return past its header (a FUSE folder,
// tests/support/slow_folder.py). `arguments` come after the window's size.
std::unique_ptr<ChildProcess> startViewerIn(const fs::path& folder, const VirtualDisplay& display,
                                            const std::vector<std::string>& arguments) {
    ProcessOptions options;
    options.program = runDir() / "orvanth-view";
    options.arguments = {"--size", std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight), "--scale", "8"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.workingDirectory = folder;
    options.environment = {{"DISPLAY", display.name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
    return std::make_unique<ChildProcess>(options);
}

struct StalledCase {
    const char* name;
    StopRequest request;
    // Keys pressed once the read is held, before the request: a seek asks the stalled stream to start again
    // elsewhere, a pause stops the device that waits for it.
    std::vector<std::string> keysFirst;
};

void PrintTo(const StalledCase& c, std::ostream* out) { *out << c.name; }

class ViewOnAStalledDisk : public testing::TestWithParam<StalledCase> {};

// Every way of stopping the viewer ends it, with status 0 and nothing said, while its soundtrack's read never
// returns: no stop waits for the disk.
TEST_P(ViewOnAStalledDisk, EndsWhileTheSoundtrackReadNeverReturns) {
    const fs::path scratch = scratchFolder();
    std::unique_ptr<ChildProcess> viewer;  // goes after the folder: only then can its held read, and it, end
    SlowFolder folder(folderWithNumberedSoundtrack(scratch / "source", 5.0), scratch / "disk", kSoundtrackFile,
                      std::nullopt);
    ASSERT_TRUE(folder.mounted()) << "FUSE: " << folder.problem();
    VirtualDisplay display(kViewWidth, kViewHeight);
    ASSERT_TRUE(display.running());
    viewer = startViewerIn(folder.path(), display, {"--at", "1"});
    const std::optional<ScreenWindow> window = waitForWindowTitled(display.name(), "orvanth-view", *viewer, 60s);
    ASSERT_TRUE(window.has_value()) << viewer->stderrText();
    ASSERT_TRUE(folder.waitForAHeldRead(30s)) << "the soundtrack was never read past its header";
    for (const std::string& key : GetParam().keysFirst) ASSERT_TRUE(pressKeyAt(display.name(), *window, key)) << key;

    const std::optional<ProcessEnd> end = stopAndWaitForTheEnd(GetParam().request, display.name(), *window, *viewer);
    ASSERT_TRUE(end.has_value()) << "the viewer waits for the read";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal;
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_EQ(viewer->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewOnAStalledDisk,
    testing::Values(StalledCase{"Escape", StopRequest::Escape, {}},
                    StalledCase{"CloseRequest", StopRequest::CloseRequest, {}},
                    StalledCase{"SIGTERM", StopRequest::Sigterm, {}}, StalledCase{"SIGINT", StopRequest::Sigint, {}},
                    StalledCase{"EscapeAfterASeek", StopRequest::Escape, {"Right", "shift+Left"}},
                    StalledCase{"SIGTERMAfterAPause", StopRequest::Sigterm, {"space"}}),
    [](const testing::TestParamInfo<StalledCase>& param) { return std::string(param.param.name); });

// Not even the soundtrack's header comes. Under its default name the viewer gives up on it as the demo does, plays
// silent and says so, and Escape ends it; named on the command line, the soundtrack is refused in one line before
// a window opens.
TEST(ViewOnAStalledDisk, AHeaderThatNeverComesIsGivenUpOn) {
    const fs::path scratch = scratchFolder();
    // They go after the folder: only then can their held reads, and they, end.
    std::unique_ptr<ChildProcess> viewer;
    std::unique_ptr<ChildProcess> refused;
    SlowFolder folder(folderWithNumberedSoundtrack(scratch / "source", 5.0), scratch / "disk", kSoundtrackFile,
                      std::nullopt, 0);
    ASSERT_TRUE(folder.mounted()) << "FUSE: " << folder.problem();
    VirtualDisplay display(kViewWidth, kViewHeight);
    ASSERT_TRUE(display.running());
    const std::string notDelivered = std::string("cannot use the soundtrack ") + kSoundtrackFile +
                                     ": it is not delivered by its disk (its header did not come within 3 s)";

    viewer = startViewerIn(folder.path(), display, {"--at", "1"});
    const std::optional<ScreenWindow> window = waitForWindowTitled(display.name(), "orvanth-view", *viewer, 60s);
    ASSERT_TRUE(window.has_value()) << viewer->stderrText();
    ASSERT_TRUE(folder.waitForAHeldRead(30s)) << "the soundtrack was never read";
    const auto said = [&] { return viewer->stderrText(); };
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    while (said().find("plays silent") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(said(), "orvanth-view: " + notDelivered + "; the viewer plays silent (--soundtrack FILE names another)\n");
    const std::optional<ProcessEnd> end = stopAndWaitForTheEnd(StopRequest::Escape, display.name(), *window, *viewer);
    ASSERT_TRUE(end.has_value()) << "the viewer waits for the header";
    EXPECT_EQ(end->exitCode, 0) << said();

    refused = startViewerIn(folder.path(), display, {"--soundtrack", kSoundtrackFile});
    const std::optional<ProcessEnd> refusal = refused->waitForMainThreadEnd(kStopBound);
    ASSERT_TRUE(refusal.has_value()) << "the viewer waits for the header";
    EXPECT_EQ(refusal->exitCode, 2);
    EXPECT_EQ(refused->stderrText(), "orvanth-view: " + notDelivered + "\n");
}

// One environment in which the viewer cannot draw, and how its message must begin. Only the
// beginning is given because the rest may depend on the machine.
struct NoGlCase {
    const char* what;
    std::vector<std::string> serverArguments;
    // An entry for DISPLAY, even one without a value, means that the test starts no display of its
    // own.
    std::map<std::string, std::optional<std::string>> environment;
    std::string linePrefix;
};

// GoogleTest finds this through the parameter's namespace and prints the case by name instead of
// by its bytes.
void PrintTo(const NoGlCase& c, std::ostream* out) { *out << c.what; }

class ViewWithoutGl : public ::testing::TestWithParam<NoGlCase> {};

TEST_P(ViewWithoutGl, SaysWhatIsMissingInOneLineAndEndsWith1) {
    const NoGlCase& c = GetParam();
    // Declared before the process, so it outlives it. It stays empty in the case without a
    // display.
    std::optional<VirtualDisplay> display;
    ProcessOptions options;
    options.program = runDir() / "orvanth-view";
    options.environment = c.environment;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    // Asks whether the key is there, not whether it has a value: the "no display" case stores
    // nullopt and must not be given a server.
    if (!options.environment.contains("DISPLAY")) {
        display.emplace(kViewWidth, kViewHeight, c.serverArguments);
        ASSERT_TRUE(display->running());
        options.environment["DISPLAY"] = display->name();
    }
    options.arguments = {"--size", "320x180"};
    ChildProcess process(options);
    const auto end = process.waitForEnd(30s);
    ASSERT_TRUE(end.has_value()) << c.what;
    EXPECT_EQ(end->exitCode, 1) << c.what;
    const std::string error = process.stderrText();
    EXPECT_EQ(error.rfind(c.linePrefix, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// The cases fail at successive stages: no display to connect to, a display whose server has GLX
// switched off, and a working GL that Mesa is told to report as 4.1, just below the 4.2 needed.
INSTANTIATE_TEST_SUITE_P(
    Environments, ViewWithoutGl,
    ::testing::Values(
        NoGlCase{"no display", {}, {{"DISPLAY", std::nullopt}}, "orvanth-view: no display: "},
        NoGlCase{"a display without GL", {"-extension", "GLX"}, {}, "orvanth-view: no window: "},
        NoGlCase{"GL older than 4.2", {}, {{"MESA_GL_VERSION_OVERRIDE", "4.1COMPAT"}},
                 "orvanth-view: no suitable GL: GL 4.2 or later with the legacy vertex path is needed, found GL 4.1"}));

}  // namespace
}  // namespace orvanth::test

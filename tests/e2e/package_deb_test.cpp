// scripts/package-deb.sh on the built run folder: the package it makes holds the demo, its data files, the
// launcher and the desktop entry; apt can resolve what it depends on; and the launcher, unpacked into a folder of
// its own, runs the demo from any working folder until Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "data_files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Packed {
    fs::path deb;
    fs::path root;  // the package's files, unpacked
};

// Makes the package once per test process (ctest runs each test in its own), in the test's own folder, so tests
// running side by side never share one: it takes a few seconds.
const Packed& packed() {
    static const Packed result = [] {
        Packed p;
        const fs::path folder = scratchFolder() / "package";
        fs::create_directories(folder);
        const auto output = runAndCapture({"bash", (sourceDir() / "scripts" / "package-deb.sh").string(), "--from",
                                           runDir().string(), "--out", folder.string()},
                                          {}, 120s);
        if (!output) return p;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".deb") p.deb = entry.path();
        }
        if (p.deb.empty()) return p;
        p.root = folder / "root";
        if (!runAndCapture({"dpkg-deb", "-x", p.deb.string(), p.root.string()}, {}, 60s)) p.root.clear();
        return p;
    }();
    return result;
}

std::string field(const char* name) {
    return runAndCapture({"dpkg-deb", "-f", packed().deb.string(), name}, {}).value_or("");
}

TEST(DebianPackage, HoldsTheDemoItsDataTheLauncherAndTheDesktopEntry) {
    ASSERT_FALSE(packed().deb.empty()) << "package-deb.sh made no package";
    ASSERT_FALSE(packed().root.empty()) << "the package did not unpack";
    EXPECT_NE(packed().deb.filename().string().find("orvanth_"), std::string::npos);
    const fs::path data = "usr/share/orvanth";
    for (const fs::path& file : {fs::path("usr/bin/orvanth"), fs::path("usr/lib/orvanth/orvanth"),
                                data / kSoundtrackFile, data / kShoutOutStripFile,
                                fs::path("usr/share/applications/orvanth.desktop")}) {
        EXPECT_TRUE(fs::is_regular_file(packed().root / file)) << file;
    }
    // The data files are the build's own bytes.
    for (const char* name : {kSoundtrackFile, kShoutOutStripFile}) {
        EXPECT_EQ(fs::file_size(packed().root / data / name), fs::file_size(runDir() / name)) << name;
    }
    EXPECT_EQ(field("Package"), "orvanth\n");
}

TEST(DebianPackage, ItsDependenciesComeFromTheDemosLibrariesAndResolve) {
    ASSERT_FALSE(packed().deb.empty());
    const std::string depends = field("Depends");
    for (const char* library : {"libsdl2", "libepoxy", "libfreeimage", "libgl1"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
    }
    // apt resolves every dependency against the machine's archives, without installing anything.
    const auto simulated = runAndCapture({"apt-get", "install", "--simulate", "-qq", packed().deb.string()}, {}, 120s);
    EXPECT_TRUE(simulated.has_value()) << "apt cannot resolve: " << depends;
}

TEST(DebianPackage, TheLauncherRunsTheDemoFromAnyWorkingFolderUntilEscape) {
    ASSERT_FALSE(packed().root.empty());
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    ProcessOptions options;
    options.program = packed().root / "usr/bin/orvanth";
    // A working folder without data files: the launcher must find its own.
    options.workingDirectory = packed().deb.parent_path() / "elsewhere";
    fs::create_directories(options.workingDirectory);
    options.environment = {{"DISPLAY", display.name()}, {"WAYLAND_DISPLAY", std::nullopt}};
    ChildProcess demo(options);

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::optional<ScreenWindow> window;
    while (!window && std::chrono::steady_clock::now() < deadline && !demo.waitForEnd(0ms)) {
        window = findMappedWindow(display.name(), "Orvanth I");
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window.has_value()) << "no window: " << demo.stderrText();
    // With its strip found, the intro shows the title: white letters on a dark picture. Without it the same
    // moments would be all white.
    bool title = false;
    while (!title && std::chrono::steady_clock::now() < deadline + 60s) {
        const Screenshot shot = takeScreenshot(display.name());
        long white = 0, dark = 0;
        for (const Rgb& p : shot.pixels) {
            white += (p.r > 200 && p.g > 200 && p.b > 200);
            dark += (p.r < 60 && p.g < 60 && p.b < 60);
        }
        const auto all = static_cast<long>(shot.pixels.size());
        title = all > 0 && white > all / 200 && white < all / 3 && dark > all / 2;
        if (!title) std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(title) << "the title never showed: the launcher did not start the demo beside its strip";
    ASSERT_TRUE(runAndCapture({"xdotool", "key", "Escape"}, {{"DISPLAY", display.name()}}).has_value());
    const auto end = demo.waitForEnd(60s);
    ASSERT_TRUE(end.has_value()) << "the demo did not end after Escape";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->exitCode, 0) << demo.stderrText();
}

}  // namespace
}  // namespace orvanth::test

// scripts/package-deb.sh on the built run folder: the packages it makes hold the demo, its data files, the
// launcher, the desktop entry and the tools; apt can resolve what they depend on; lintian finds nothing to warn
// of; installed, every command has its help and manual page, and removed nothing is left; and the launcher,
// unpacked into a folder of its own, runs the demo from any working folder until Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Packed {
    fs::path deb;    // the demo
    fs::path data;   // its data files
    fs::path tools;  // the tools
    fs::path root;   // the packages' files, unpacked together
};

// Makes the packages once per test process (ctest runs each test in its own), in the test's own folder, so tests
// running side by side never share one: it takes a few seconds.
const Packed& packed() {
    static const Packed result = [] {
        Packed p;
        const fs::path folder = scratchFolder() / "package";
        fs::create_directories(folder);
        const auto output = runAndCapture({"bash", (sourceDir() / "scripts" / "package-deb.sh").string(), "--from",
                                           runDir().string(), "--out", folder.string()},
                                          {}, 180s);
        if (!output) return p;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".deb") continue;
            if (name.starts_with("orvanth_")) p.deb = entry.path();
            if (name.starts_with("orvanth-data_")) p.data = entry.path();
            if (name.starts_with("orvanth-tools_")) p.tools = entry.path();
        }
        if (p.deb.empty() || p.data.empty() || p.tools.empty()) return p;
        p.root = folder / "root";
        for (const fs::path& deb : {p.deb, p.data, p.tools}) {
            if (!runAndCapture({"dpkg-deb", "-x", deb.string(), p.root.string()}, {}, 60s)) p.root.clear();
        }
        return p;
    }();
    return result;
}

std::string field(const char* name, const fs::path& deb = packed().deb) {
    return runAndCapture({"dpkg-deb", "-f", deb.string(), name}, {}).value_or("");
}

// Runs a command to its end: its status and everything it wrote, standard error included.
struct Ran {
    int status = -1;
    std::string output;
};

Ran run(const std::vector<std::string>& argv, std::chrono::seconds timeout = 120s) {
    ProcessOptions options;
    options.program = argv.front();
    options.arguments.assign(argv.begin() + 1, argv.end());
    options.keepStdout = true;
    options.environment = {{"DEBIAN_FRONTEND", "noninteractive"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}};
    ChildProcess child(options);
    const auto end = child.waitForEnd(timeout);
    Ran ran;
    if (end && end->exited) ran.status = end->exitCode;
    ran.output = child.stdoutText() + child.stderrText();
    return ran;
}

TEST(DebianPackage, HoldsTheDemoItsDataTheLauncherAndTheDesktopEntry) {
    ASSERT_FALSE(packed().deb.empty()) << "package-deb.sh made no packages";
    ASSERT_FALSE(packed().root.empty()) << "the package did not unpack";
    EXPECT_NE(packed().deb.filename().string().find("orvanth_"), std::string::npos);
    const fs::path data = "usr/share/orvanth";  // from the data package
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
    EXPECT_NE(depends.find("orvanth-data (= "), std::string::npos) << depends;
    const std::string toolsDepend = field("Depends", packed().tools);
    for (const char* library : {"libsdl2", "libepoxy", "libfreeimage", "libgl1", "libegl1"}) {
        EXPECT_NE(toolsDepend.find(library), std::string::npos) << library << " missing from: " << toolsDepend;
    }
    const std::string toolsRecommend = field("Recommends", packed().tools);
    for (const char* helper : {"ffmpeg", "gnuplot", "libdecor-0-plugin-1-cairo"}) {
        EXPECT_NE(toolsRecommend.find(helper), std::string::npos) << helper << " missing from: " << toolsRecommend;
    }
    EXPECT_EQ(field("Architecture", packed().data), "all\n");
    // apt resolves every dependency against the machine's archives, without installing anything.
    const auto simulated = runAndCapture({"apt-get", "install", "--simulate", "-qq", packed().data.string(),
                                          packed().deb.string(), packed().tools.string()},
                                         {}, 120s);
    EXPECT_TRUE(simulated.has_value()) << "apt cannot resolve: " << depends << "; " << toolsDepend;
}

// lintian, pedantic, finds nothing to warn of in any of the packages: a copyright file and a changelog in each,
// md5sums, a manual page for every command, stripped binaries, the desktop entry's icon and keywords.
TEST(DebianPackage, LintianFindsNoErrorAndNoWarning) {
    ASSERT_FALSE(packed().tools.empty());
    const Ran lintian = run({"lintian", "--pedantic", "--info", packed().deb.string(), packed().data.string(),
                             packed().tools.string()},
                            600s);
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    std::istringstream lines(lintian.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    }
    for (const fs::path file :
         {fs::path("usr/share/doc/orvanth/copyright"), fs::path("usr/share/doc/orvanth/changelog.gz"),
          fs::path("usr/share/doc/orvanth-tools/copyright"), fs::path("usr/share/man/man1/orvanth.1.gz"),
          fs::path("usr/share/man/man1/orvanth-view.1.gz"), fs::path("usr/share/icons/hicolor/64x64/apps/orvanth.png")}) {
        EXPECT_TRUE(fs::is_regular_file(packed().root / file)) << file;
    }
}

// Installed on this machine, every command answers --help and has its manual page; removed, nothing is left.
TEST(DebianPackage, InstallsWithItsManualPagesAndRemovesCleanly) {
    ASSERT_FALSE(packed().tools.empty());
    if (geteuid() != 0) GTEST_SKIP() << "installing needs root";
    if (fs::exists("/usr/share/doc/orvanth")) GTEST_SKIP() << "a package of the demo is installed here already";
    const Ran install = run({"apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y", "-qq",
                             "--no-install-recommends", packed().data.string(), packed().deb.string(),
                             packed().tools.string()},
                            900s);
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* command : {"orvanth", "orvanth-tracks", "orvanth-capture", "orvanth-view"}) {
        SCOPED_TRACE(command);
        const Ran help = run({std::string("/usr/bin/") + command, "--help"});
        EXPECT_EQ(help.status, 0) << help.output;
        EXPECT_NE(help.output.find("Usage: " + std::string(command)), std::string::npos) << help.output;
        const Ran manual = run({"man", "-P", "cat", command});
        EXPECT_EQ(manual.status, 0) << manual.output;
        EXPECT_NE(manual.output.find("NAME"), std::string::npos) << manual.output;
    }
    const Ran remove = run({"apt-get", "-o", "DPkg::Lock::Timeout=600", "purge", "-y", "-qq", "orvanth",
                            "orvanth-data", "orvanth-tools"},
                           900s);
    ASSERT_EQ(remove.status, 0) << remove.output;
    for (const char* left : {"/usr/bin/orvanth", "/usr/bin/orvanth-capture", "/usr/lib/orvanth", "/usr/share/orvanth",
                             "/usr/share/doc/orvanth-tools", "/usr/share/man/man1/orvanth-view.1.gz",
                             "/usr/share/icons/hicolor/64x64/apps/orvanth.png"}) {
        EXPECT_FALSE(fs::exists(left)) << left << " is left after the removal";
    }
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

#include "tests/support/demo_launcher.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <thread>

#include "data_files.h"
#include "tests/support/paths.h"
#include "tests/support/wine_teardown.h"

namespace orvanth::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path wineProgram(const char* name) {
    // Debian keeps Wine's own programs here; a Wine from elsewhere is looked for on PATH.
    const fs::path debian = fs::path("/usr/lib/wine") / name;
    if (fs::exists(debian)) return debian;
    return name;
}

std::string endText(const ProcessEnd& end) {
    return end.exited ? "status " + std::to_string(end.exitCode) : "signal " + std::to_string(end.signal);
}

}  // namespace

const char* launcherName(Launcher launcher) { return launcher == Launcher::Native ? "native" : "wine"; }

void PrintTo(Launcher launcher, std::ostream* out) { *out << launcherName(launcher); }

fs::path windowsPackage() { return ORVANTH_WINDOWS_PACKAGE; }

DemoLauncher::DemoLauncher(Launcher launcher, const std::string& display) : launcher_(launcher) {
    if (launcher_ == Launcher::Native) return;
    if (windowsPackage().empty() || !fs::exists(windowsPackage())) {
        problem_ = "no Windows package: configure with -DORVANTH_WINDOWS_PACKAGE=build-windows/orvanth-windows.zip";
        return;
    }
    // Short paths: the sound server's socket must fit a socket address.
    std::string pattern = (fs::temp_directory_path() / "orvanth-wine.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "cannot make a temporary folder for Wine";
        return;
    }
    world_ = pattern;
    const fs::path home = world_ / "home";
    const fs::path runtime = world_ / "runtime";
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    environment_ = {
        {"HOME", home.string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"WINEPREFIX", (world_ / "prefix").string()},
        {"WINEDEBUG", "-all"},
        // No prompts to install Wine's .NET and HTML engines, which the demo does not use; and no debugger, so
        // that a crash ends the demo instead of leaving it waiting in a dialog.
        {"WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d"},
        {"PULSE_SERVER", "unix:" + (runtime / "pulse/native").string()},
        {"DISPLAY", display},
        {"WAYLAND_DISPLAY", std::nullopt},
    };

    ProcessOptions sound;
    sound.program = "pulseaudio";
    sound.arguments = {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                       "--load=module-null-sink sink_name=silent",
                       "--load=module-native-protocol-unix auth-anonymous=1"};
    sound.environment = environment_;
    soundServer_ = std::make_unique<ChildProcess>(sound);
    const fs::path socket = runtime / "pulse/native";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(socket) && !soundServer_->waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    if (!fs::exists(socket)) {
        problem_ = "the sound server did not start: " + soundServer_->stderrText();
        return;
    }

    // The prefix's first start. Seen once on a busy machine: it could not load Wine's own kernel32; a second
    // start with a new prefix then worked.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ProcessOptions boot;
        boot.program = wineProgram("wine64");
        boot.arguments = {"wineboot", "-i"};
        boot.environment = environment_;
        ChildProcess wineboot(boot);
        const std::optional<ProcessEnd> end = wineboot.waitForEnd(300s);
        if (end && end->exited && end->exitCode == 0) {
            problem_.clear();
            break;
        }
        problem_ = "Wine did not start (" + (end ? endText(*end) : std::string("still running after 300 s")) +
                   "): " + wineboot.stderrText();
        settle();
        std::error_code ignored;
        fs::remove_all(world_ / "prefix", ignored);
    }
}

DemoLauncher::~DemoLauncher() {
    if (world_.empty()) return;
    // The Wine server of this prefix only, never one of the user's own.
    runAndCapture({wineProgram("wineserver").string(), "-k"}, environment_, 30s);
    soundServer_.reset();
    std::error_code ignored;
    fs::remove_all(world_, ignored);
}

bool DemoLauncher::placeDemo(const fs::path& folder) const {
    fs::create_directories(folder);
    if (launcher_ == Launcher::Native) {
        // The program itself stays in the run folder it was built into.
        std::error_code error;
        for (const char* file : {kShoutOutStripFile, kSoundtrackFile}) {
            if (!fs::copy_file(runDir() / file, folder / file, error)) return false;
        }
        return true;
    }
    return runAndCapture({"cmake", "-E", "chdir", folder.string(), "cmake", "-E", "tar", "xf",
                          windowsPackage().string()},
                         {}, 120s)
               .has_value() &&
           fs::exists(folder / "orvanth.exe");
}

std::unique_ptr<ChildProcess> DemoLauncher::start(const fs::path& folder, const std::string& display) const {
    ProcessOptions options;
    options.workingDirectory = folder;
    if (launcher_ == Launcher::Native) {
        options.program = runDir() / "orvanth";
        options.environment = {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}};
    } else {
        options.program = wineProgram("wine64");
        options.arguments = {"orvanth.exe"};
        options.environment = environment_;
        options.environment["DISPLAY"] = display;
        options.environment["WINEDEBUG"] = kWineTeardownTrace;
    }
    return std::make_unique<ChildProcess>(options);
}

std::optional<DemoEnd> DemoLauncher::waitForEnd(ChildProcess& demo, std::chrono::milliseconds timeout) const {
    const std::optional<ProcessEnd> end = demo.waitForEnd(timeout);
    if (!end) return std::nullopt;
    if (end->exited) return DemoEnd{end->exitCode, endText(*end)};
    if (launcher_ == Launcher::Wine && end->signal == SIGSEGV) {
        if (const std::optional<WineTeardownCrash> crash = wineTeardownCrash(demo.stderrText())) {
            return DemoEnd{crash->status, crash->account};
        }
    }
    return DemoEnd{std::nullopt, endText(*end) + (end->coreDumped ? " (core dumped)" : "")};
}

std::string DemoLauncher::demoOutput(const ChildProcess& demo) const {
    return launcher_ == Launcher::Wine ? withoutWineLines(demo.stderrText()) : demo.stderrText();
}

std::string DemoLauncher::account(const ChildProcess& demo) const {
    if (launcher_ == Launcher::Native) return "its standard error:\n" + demo.stderrText();
    return "its own lines on standard error:\n" + demoOutput(demo) + "Wine's trace of its process:\n" +
           wineRunSummary(demo.stderrText());
}

void DemoLauncher::settle() const {
    if (launcher_ == Launcher::Wine && !world_.empty()) {
        runAndCapture({wineProgram("wineserver").string(), "-w"}, environment_, 30s);
    }
}

}  // namespace orvanth::test

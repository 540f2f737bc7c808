#pragma once
// Starting the demo as a person would, from either build: the native demo, or the Windows package's orvanth.exe
// under Wine. Each run goes in a folder of its own that holds the program's data files as shipped; the same cases
// then run with either launcher on the same virtual display, screenshots and child processes.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/process.h"

namespace orvanth::test {

enum class Launcher { Native, Wine };

const char* launcherName(Launcher launcher);
void PrintTo(Launcher launcher, std::ostream* out);

// The Windows build's package (orvanth-windows.zip) this tree was configured with; empty when there is none.
std::filesystem::path windowsPackage();

// How a run of the demo ended. Under Wine a crash of Wine's own while it ended the process (see wine_teardown.h)
// leaves the status the demo had returned, with an account of the crash.
struct DemoEnd {
    std::optional<int> status;  // the demo's exit status; nothing when it was ended by a signal or crashed
    std::string how;            // "status 0", "signal 11", or the account of Wine's crash after status N
};

class DemoLauncher {
public:
    // Under Wine: a world of its own for this launcher, in a private temporary folder: a Wine prefix, a home
    // folder, a runtime folder and a sound server (PulseAudio) whose only sink plays into nothing, in real time.
    // `display` is the X display Wine's start-up may use.
    DemoLauncher(Launcher launcher, const std::string& display);
    DemoLauncher(const DemoLauncher&) = delete;
    DemoLauncher& operator=(const DemoLauncher&) = delete;
    ~DemoLauncher();

    Launcher kind() const { return launcher_; }
    // Empty when the launcher is ready; else why not.
    const std::string& problem() const { return problem_; }

    // Fills `folder` with the demo's data files as shipped (and, for Windows, its program and DLL); whether it could.
    bool placeDemo(const std::filesystem::path& folder) const;
    // Starts the demo from `folder` on `display` (the DISPLAY value); standard error (under Wine, with the trace
    // of its threads, faults and exit) is kept.
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& folder, const std::string& display) const;
    // Waits for the run to end; nothing when it still runs after `timeout`.
    std::optional<DemoEnd> waitForEnd(ChildProcess& demo, std::chrono::milliseconds timeout) const;
    // What the demo itself wrote to standard error, without Wine's lines.
    std::string demoOutput(const ChildProcess& demo) const;
    // For a failed check: what the demo wrote and, under Wine, the trace's lines that tell how its process went.
    std::string account(const ChildProcess& demo) const;
    // Once a run is over (or killed): under Wine, waits until nothing of it is left in the prefix.
    void settle() const;

private:
    Launcher launcher_;
    std::string problem_;
    std::filesystem::path world_;  // Wine's private folder
    std::map<std::string, std::optional<std::string>> environment_;
    std::unique_ptr<ChildProcess> soundServer_;
};

}  // namespace orvanth::test

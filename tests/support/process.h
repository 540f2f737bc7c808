#pragma once
// Starting a program as a child process, with its own working folder and environment, and watching it end.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanth::test {

struct ProcessOptions {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;                        // empty: the test's own
    std::map<std::string, std::optional<std::string>> environment;  // on top of the test's: a value sets, none unsets
};

struct ProcessEnd {
    bool exited = false;  // ended by returning or calling exit
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, when it did not exit
    bool coreDumped = false;
};

// A running child. Its standard error goes to a file that stderrText() reads. A child still running when this
// is destroyed is killed.
class ChildProcess {
public:
    explicit ChildProcess(const ProcessOptions& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    void sendSignal(int signal) const;
    // The end, or nothing when the child is still running after `timeout`.
    std::optional<ProcessEnd> waitForEnd(std::chrono::milliseconds timeout);
    std::string stderrText() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path stderrPath_;
    std::optional<ProcessEnd> end_;
};

// Runs a program to its end (killed after `timeout`) and returns its standard output; nullopt if it failed.
std::optional<std::string> runAndCapture(const std::vector<std::string>& command,
                                         const std::map<std::string, std::optional<std::string>>& environment,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A fresh empty folder under the test build folder, named after the running test.
std::filesystem::path scratchFolder();

}  // namespace orvanth::test

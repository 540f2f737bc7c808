#pragma once
// Starting a program as a child process, with its own working folder and environment, and watching it end.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/child_process.h"

namespace orvanth::test {

struct ProcessOptions {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;                        // empty: the test's own
    std::map<std::string, std::optional<std::string>> environment;  // on top of the test's: a value sets, none unsets
    bool keepStdout = false;  // its standard output to a file that stdoutText() reads, instead of the test's
};

struct ProcessEnd {
    bool exited = false;  // ended by returning or calling exit
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, when it did not exit
    bool coreDumped = false;
};

// A running child in a process group of its own, reading nothing. Its standard error goes to a file that
// stderrText() reads. One that cannot be started ends at once with status 127, the reason in that file. A child
// still running when this is destroyed is killed.
class ChildProcess {
public:
    explicit ChildProcess(const ProcessOptions& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void sendSignal(int signal) const;
    // Whether the child has a handler of its own for the signal by now (read from /proc).
    bool catchesSignal(int signal) const;
    // The end, or nothing when the child is still running after `timeout`.
    std::optional<ProcessEnd> waitForEnd(std::chrono::milliseconds timeout);
    // The end of its main thread (its exit status), or nothing when that still runs after `timeout`. A process
    // ends, and can be waited for, only once every thread has; one held in the kernel (inside a read that a FUSE
    // server never answers) keeps it from ending until the read returns, long after the program has exited.
    std::optional<ProcessEnd> waitForMainThreadEnd(std::chrono::milliseconds timeout);
    std::string stderrText() const;
    std::string stdoutText() const;  // with keepStdout; else empty

private:
    tools::RunningChild child_;
    std::filesystem::path stderrPath_;
    std::filesystem::path stdoutPath_;
    std::optional<ProcessEnd> end_;
};

// Runs a program to its end (killed after `timeout`) and returns its standard output; nullopt if it failed.
std::optional<std::string> runAndCapture(const std::vector<std::string>& command,
                                         const std::map<std::string, std::optional<std::string>>& environment,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace orvanth::test

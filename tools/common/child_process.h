#pragma once
// Child processes started from an argument vector, never through a shell; the program is looked up on PATH.
// A RunningChild is only the handles; the tests' ChildProcess (tests/support) is a class built on these calls.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanth::tools {

// A running child and our ends of the pipes to it (-1 where a stream is inherited instead).
struct RunningChild {
    pid_t pid = -1;
    int input = -1;   // its standard input
    int output = -1;  // its standard output
    int error = -1;   // its standard error
};

struct ChildSettings {
    bool pipeInput = false;
    bool pipeOutput = false;
    bool pipeError = false;
    // Files that take the place of its standard streams (empty: the pipe when asked for, else ours). Written files
    // are emptied first.
    std::string inputFile;
    std::string outputFile;
    std::string errorFile;
    bool ownProcessGroup = false;  // a Ctrl-C at the terminal then reaches us only, and we decide for the child
    bool defaultSignals = false;   // every signal at its default action in the child, even those we ignore
    std::vector<std::string> environment;  // "NAME=value" entries; empty: ours
    std::string workingDirectory;          // empty: ours
};

// Our environment as "NAME=value" entries, with each change applied: a value sets the variable, none removes it.
std::vector<std::string> changedEnvironment(const std::map<std::string, std::optional<std::string>>& changes);

// Starts argv[0] with `argv`. On failure returns false and sets `errorNumber` (ENOENT: not found on PATH).
bool startChild(const std::vector<std::string>& argv, const ChildSettings& settings, RunningChild& child,
                int& errorNumber);

// Whether `program` is an executable file in one of the folders of PATH.
bool isOnPath(const std::string& program);

// Closes our ends of its pipes and waits for it: its exit status, or 128 + the signal that ended it.
int waitForChild(RunningChild& child);

// Waits at most `timeout` for it to end, leaving the pipes alone: its wait status (read it with WIFEXITED and the
// like), or nothing while it still runs or was already waited for.
std::optional<int> waitForChildStatus(RunningChild& child, std::chrono::milliseconds timeout);

// Writes everything, going on after interruptions; false when the reader has gone away.
bool writeAll(int fd, const void* data, std::size_t size);

// Reads until the end of the stream.
std::string readAll(int fd);

void closeDescriptor(int& fd);

struct ChildResult {
    bool started = false;
    std::string startError;  // why it could not be started, when !started
    int exitStatus = -1;     // -1 when it did not exit normally
    std::string output;
};

// Runs a program, feeds it `input` on its standard input and collects its standard output. Its standard error
// passes through to ours.
ChildResult runChild(const std::vector<std::string>& argv, const std::string& input);

}  // namespace orvanth::tools

#pragma once
// Running one of our programs to its end with its standard output and error piped back, and the one line a tool
// ends a failure with.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/child_process.h"

namespace orvanth::test {

struct RunResult {
    int status = -1;  // -1: it did not end in time, or did not start
    std::string output;  // standard output
    std::string error;   // standard error
};

// Both standard output and error piped back.
tools::ChildSettings pipedOutput();

// Starts `argv` (a failure to start is a test failure, and the child has no pid).
tools::RunningChild startProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings = pipedOutput());

// How long a program run from a test may take before it counts as hung: far above what any run takes on a loaded
// machine, and below the test's own time limit, so that a hang fails the test that met it with a message.
inline constexpr std::chrono::seconds kProgramTimeout{300};

// Collects what the child writes (both pipes read together, so neither can fill) and its status: its exit status,
// or 128 + the signal that ended it. A child still running after `timeout` is killed (with its process group when
// it leads one) and the test fails, naming it and what it wrote; the status is then -1.
RunResult finishProgram(tools::RunningChild& child, std::chrono::milliseconds timeout = kProgramTimeout);

RunResult runProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings = pipedOutput(),
                     std::chrono::milliseconds timeout = kProgramTimeout);

// Our environment without the variables named, plus the "NAME=value" entries given.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& extra = {});

// Exactly one line, "TOOL: ...": how each of our tools and scripts says why it fails.
bool isOneLine(const std::string& text, std::string_view tool);

}  // namespace orvanth::test

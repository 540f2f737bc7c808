#pragma once
// Running one of our programs to its end with its standard output and error piped back, and the one line a tool
// ends a failure with.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/child_process.h"

namespace orvanth::test {

struct RunResult {
    int status = -1;
    std::string output;  // standard output
    std::string error;   // standard error
};

// Both standard output and error piped back.
tools::ChildSettings pipedOutput();

// Starts `argv` (a failure to start is a test failure, and the child has no pid).
tools::RunningChild startProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings = pipedOutput());

// Collects what the child writes (standard error on a thread of its own, so neither pipe can fill) and its status.
RunResult finishProgram(tools::RunningChild& child);

RunResult runProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings = pipedOutput());

// Our environment without the variables named, plus the "NAME=value" entries given.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& extra = {});

// Exactly one line, "TOOL: ...": how each of our tools and scripts says why it fails.
bool isOneLine(const std::string& text, std::string_view tool);

}  // namespace orvanth::test

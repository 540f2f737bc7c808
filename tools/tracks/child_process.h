#pragma once
// Runs a program found on PATH with an argument vector (no shell), feeds it `input` on its standard input and
// collects its standard output. Its standard error passes through to ours.
#include <string>
#include <vector>

namespace orvanth::tools {

struct ChildResult {
    bool started = false;
    std::string startError;  // why it could not be started, when !started
    int exitStatus = -1;     // -1 when it did not exit normally
    std::string output;
};

ChildResult RunChild(const std::vector<std::string>& argv, const std::string& input);

}  // namespace orvanth::tools

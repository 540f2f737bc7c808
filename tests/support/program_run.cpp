#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvanth::test {

tools::ChildSettings pipedOutput() {
    tools::ChildSettings settings;
    settings.pipeOutput = true;
    settings.pipeError = true;
    return settings;
}

tools::RunningChild startProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings) {
    tools::RunningChild child;
    int errorNumber = 0;
    EXPECT_TRUE(tools::startChild(argv, settings, child, errorNumber)) << "cannot start " << argv.at(0);
    return child;
}

RunResult finishProgram(tools::RunningChild& child) {
    RunResult result;
    if (child.pid < 0) return result;
    std::string error;
    std::thread reader([&] { error = tools::readAll(child.error); });
    result.output = tools::readAll(child.output);
    reader.join();
    result.error = error;
    result.status = tools::waitForChild(child);
    return result;
}

RunResult runProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings) {
    tools::RunningChild child = startProgram(argv, settings);
    return finishProgram(child);
}

std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& extra) {
    std::map<std::string, std::optional<std::string>> changes;
    for (const std::string& name : names) changes[name] = std::nullopt;
    for (const std::string& entry : extra) {
        const std::size_t equals = entry.find('=');
        changes[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return tools::changedEnvironment(changes);
}

bool isOneLine(const std::string& text, std::string_view tool) {
    const std::string prefix = std::string(tool) + ": ";
    return text.rfind(prefix, 0) == 0 && text.find('\n') == text.size() - 1;
}

}  // namespace orvanth::test

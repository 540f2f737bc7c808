#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tests/support/files.h"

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

namespace {

// Appends what can be read from `fd` now; closes it at the end of its stream.
void readAvailable(int& fd, std::string& text) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        tools::closeDescriptor(fd);
    }
}

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

RunResult finishProgram(tools::RunningChild& child, std::chrono::milliseconds timeout) {
    RunResult result;
    if (child.pid < 0) return result;
    const pid_t pid = child.pid;
    tools::closeDescriptor(child.input);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto left = [&] {
        return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    };
    // Both pipes until their ends: a child (or one it started) still holding them after the deadline is hung.
    while ((child.output >= 0 || child.error >= 0) && left() > 0) {
        std::vector<pollfd> open;
        for (const int fd : {child.output, child.error}) {
            if (fd >= 0) open.push_back(pollfd{fd, POLLIN, 0});
        }
        if (poll(open.data(), open.size(), static_cast<int>(std::min<long long>(left(), 1000))) <= 0) continue;
        for (const pollfd& ready : open) {
            if (ready.revents == 0) continue;
            if (ready.fd == child.output) readAvailable(child.output, result.output);
            else readAvailable(child.error, result.error);
        }
    }
    std::optional<int> status = tools::waitForChildStatus(child, std::chrono::milliseconds(left()));
    if (!status) {
        std::string command = readFile("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (getpgid(pid) == pid) kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        tools::waitForChildStatus(child, std::chrono::seconds(10));
        ADD_FAILURE() << command << "(process " << pid << ") did not end within "
                      << std::chrono::duration_cast<std::chrono::seconds>(timeout).count()
                      << " s and was killed; its standard error so far:\n"
                      << result.error;
    }
    tools::closeDescriptor(child.output);
    tools::closeDescriptor(child.error);
    result.status = status ? statusOf(*status) : -1;
    return result;
}

RunResult runProgram(const std::vector<std::string>& argv, const tools::ChildSettings& settings,
                     std::chrono::milliseconds timeout) {
    tools::RunningChild child = startProgram(argv, settings);
    return finishProgram(child, timeout);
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

#include "tests/support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace orvanth::test {

namespace {

// The exit code and the signal number are each meaningful only for their own kind of end, so they
// are read after the matching check and otherwise keep their defaults.
ProcessEnd decode(int status) {
    ProcessEnd end;
    end.exited = WIFEXITED(status);
    if (end.exited) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
        end.coreDumped = WCOREDUMP(status);
    }
    return end;
}

// Starts `command` reading nothing, in a group of its own, with the signals the test runner ignores back at their
// defaults; its standard output and error go to the given files (or stay the test's when empty). Nothing when it
// cannot be started; the reason is then written to `stderrPath`.
std::optional<tools::RunningChild> spawn(const std::vector<std::string>& command,
                                         const std::map<std::string, std::optional<std::string>>& environment,
                                         const std::filesystem::path& workingDirectory,
                                         const std::filesystem::path& stdoutPath,
                                         const std::filesystem::path& stderrPath) {
    tools::ChildSettings settings;
    settings.inputFile = "/dev/null";
    settings.outputFile = stdoutPath.string();
    settings.errorFile = stderrPath.string();
    // waitOrKill signals the group by negative pid, which works only because the child leads a
    // group of its own.
    settings.ownProcessGroup = true;
    settings.defaultSignals = true;
    settings.environment = tools::changedEnvironment(environment);
    settings.workingDirectory = workingDirectory.string();
    tools::RunningChild child;
    int errorNumber = 0;
    if (tools::startChild(command, settings, child, errorNumber)) return child;
    // The reason lands where the child's own errors would have gone, so stderrText() shows it.
    // With runAndCapture that is /dev/null, and only the empty result tells of the failure.
    std::ofstream(stderrPath) << "cannot start " << command.front() << ": " << std::strerror(errorNumber) << "\n";
    return std::nullopt;
}

// Waits for the end, and kills the child's whole group when it outlives `timeout`.
std::optional<ProcessEnd> waitOrKill(tools::RunningChild& child, std::chrono::milliseconds timeout) {
    // An empty result means the time ran out, even though the child is dead by then.
    if (const std::optional<int> status = tools::waitForChildStatus(child, timeout)) return decode(*status);
    kill(-child.pid, SIGKILL);
    // The second wait collects the killed child so that it does not linger as a zombie; its status
    // is not used.
    tools::waitForChildStatus(child, std::chrono::seconds(5));
    return std::nullopt;
}


}  // namespace

ChildProcess::ChildProcess(const ProcessOptions& options) {
    static int counter = 0;
    // The pid separates test processes running side by side, and the counter separates children
    // within one process.
    const std::string suffix = std::to_string(getpid()) + "-" + std::to_string(++counter);
    stderrPath_ = testBuildDir() / ("child-stderr-" + suffix);
    if (options.keepStdout) stdoutPath_ = testBuildDir() / ("child-stdout-" + suffix);
    std::vector<std::string> command{options.program.string()};
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    if (auto started = spawn(command, options.environment, options.workingDirectory, stdoutPath_, stderrPath_)) {
        child_ = *started;
    } else {
        // A failed start is recorded as an end with code 127, as a shell reports a command it
        // cannot find. With end_ set, later waits and the destructor leave child_ alone.
        end_ = ProcessEnd{};
        end_->exited = true;
        end_->exitCode = 127;
    }
}

ChildProcess::~ChildProcess() {
    // A zero timeout means a child still running is killed at once together with its group. The
    // files go afterwards, so output must be read while the object lives.
    if (!end_) waitOrKill(child_, std::chrono::milliseconds(0));
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
    if (!stdoutPath_.empty()) std::filesystem::remove(stdoutPath_, ignored);
}

void ChildProcess::sendSignal(int signal) const {
    // kill() with pid 0 would signal the test's own process group. Unlike the timeout path, this
    // reaches the child alone and not its group.
    if (child_.pid > 0) kill(child_.pid, signal);
}

bool ChildProcess::catchesSignal(int signal) const {
    std::ifstream status("/proc/" + std::to_string(child_.pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        // The mask is hexadecimal with signal n at bit n - 1: signal 15 is bit 14, or 0x4000. The
        // 7 skipped characters are the label, and stoull passes over the blank after it.
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return ((caught >> (signal - 1)) & 1u) != 0;
    }
    return false;
}

std::optional<ProcessEnd> ChildProcess::waitForEnd(std::chrono::milliseconds timeout) {
    // The end is kept because a child can be collected only once. On a timeout the result stays
    // empty, the child runs on, and the call may be repeated.
    if (!end_) {
        if (const std::optional<int> status = tools::waitForChildStatus(child_, timeout)) end_ = decode(*status);
    }
    return end_;
}

std::optional<ProcessEnd> ChildProcess::waitForMainThreadEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::optional<ProcessEnd> end = waitForEnd(std::chrono::milliseconds(0))) return end;
        // The main thread's state is the third field of /proc/PID/stat, its exit status (as waitpid gives it)
        // the 52nd; the name in parentheses before them may hold spaces.
        std::ifstream file("/proc/" + std::to_string(child_.pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t afterName = stat.rfind(')');
        if (afterName != std::string::npos) {
            std::istringstream fields(stat.substr(afterName + 2));
            std::vector<std::string> field{"pid", "name"};
            for (std::string value; fields >> value;) field.push_back(value);
            if (field.size() >= 52 && (field[2] == "Z" || field[2] == "X")) return decode(std::stoi(field[51]));
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::stderrText() const { return readFile(stderrPath_); }
std::string ChildProcess::stdoutText() const { return stdoutPath_.empty() ? "" : readFile(stdoutPath_); }

std::optional<std::string> runAndCapture(const std::vector<std::string>& command,
                                         const std::map<std::string, std::optional<std::string>>& environment,
                                         std::chrono::milliseconds timeout) {
    static int counter = 0;
    const auto outPath = testBuildDir() / ("capture-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::optional<tools::RunningChild> child = spawn(command, environment, {}, outPath, "/dev/null");
    const std::optional<ProcessEnd> end = child ? waitOrKill(*child, timeout) : std::nullopt;
    // Read after the child has ended or been killed and before the file is removed. Output of a
    // run that failed or timed out is dropped below.
    std::string output = readFile(outPath);
    std::error_code ignored;
    std::filesystem::remove(outPath, ignored);
    if (!end || !end->exited || end->exitCode != 0) return std::nullopt;
    return output;
}

}  // namespace orvanth::test

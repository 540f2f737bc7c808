#include "tests/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/paths.h"

extern char** environ;

namespace orvanth::test {

namespace {

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            merged[name] = *value;
        } else {
            merged.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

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

// Forks and execs; the child's stdout and stderr go to the given files (or stay the test's when empty).
pid_t spawn(std::vector<std::string> command, const std::map<std::string, std::optional<std::string>>& environment,
            const std::filesystem::path& workingDirectory, const std::filesystem::path& stdoutPath,
            const std::filesystem::path& stderrPath) {
    std::vector<std::string> environmentStrings = mergedEnvironment(environment);
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = pointers(environmentStrings);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // In the child: only async-signal-safe calls until exec.
    setpgid(0, 0);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    if (!stdoutPath.empty()) {
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, STDOUT_FILENO);
    }
    if (!stderrPath.empty()) {
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, STDERR_FILENO);
    }
    // Signals the test runner ignores must not stay ignored in the child.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

std::optional<ProcessEnd> waitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return decode(status);
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const ProcessOptions& options) {
    static int counter = 0;
    stderrPath_ = testBuildDir() / ("child-stderr-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::vector<std::string> command{options.program.string()};
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    pid_ = spawn(command, options.environment, options.workingDirectory, {}, stderrPath_);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !end_) {
        kill(-pid_, SIGKILL);
        waitFor(pid_, std::chrono::seconds(5));
    }
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
}

void ChildProcess::sendSignal(int signal) const { kill(pid_, signal); }

std::optional<ProcessEnd> ChildProcess::waitForEnd(std::chrono::milliseconds timeout) {
    if (!end_) end_ = waitFor(pid_, timeout);
    return end_;
}

std::string ChildProcess::stderrText() const { return readFile(stderrPath_); }

std::optional<std::string> runAndCapture(const std::vector<std::string>& command,
                                         const std::map<std::string, std::optional<std::string>>& environment,
                                         std::chrono::milliseconds timeout) {
    static int counter = 0;
    const auto outPath = testBuildDir() / ("capture-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    const pid_t pid = spawn(command, environment, {}, outPath, "/dev/null");
    const std::optional<ProcessEnd> end = waitFor(pid, timeout);
    if (!end) {
        kill(-pid, SIGKILL);
        waitFor(pid, std::chrono::seconds(5));
    }
    std::string output = readFile(outPath);
    std::error_code ignored;
    std::filesystem::remove(outPath, ignored);
    if (!end || !end->exited || end->exitCode != 0) return std::nullopt;
    return output;
}

std::filesystem::path scratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const auto folder = testBuildDir() / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace orvanth::test

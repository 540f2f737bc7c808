/*
 * Starts programs with posix_spawnp, moves bytes through their pipes and collects how they ended.
 * startChild leaves the child's pid and our pipe ends in a RunningChild; the caller feeds and
 * drains them, then collects the child through waitForChild or waitForChildStatus. Both set pid to
 * -1 once it is collected, but only waitForChild closes the pipes. runChild joins these steps for
 * one program with input and output. Starting a child also makes the whole process ignore SIGPIPE,
 * so writing to a closed pipe fails with EPIPE.
 */
#include "tools/common/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace orvanth::tools {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec keeps these ends out of other children; a write end held there would keep readAll
// from reaching the end of the stream.
bool openPipe(Pipe& p) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    p = {fds[0], fds[1]};
    return true;
}

}  // namespace

void closeDescriptor(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Meant for blocking descriptors: on a non-blocking one a full pipe gives EAGAIN, which ends this
// with false.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A read error ends the text as the end of the stream does, and what came before it is returned.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool startChild(const std::vector<std::string>& argv, const ChildSettings& settings, RunningChild& child,
                int& errorNumber) {
    // A child that exits early must not kill us through a write to its closed input.
    std::signal(SIGPIPE, SIG_IGN);

    Pipe in;
    Pipe out;
    Pipe err;
    const auto closeAll = [&] {
        for (int* fd : {&in.read, &in.write, &out.read, &out.write, &err.read, &err.write}) closeDescriptor(*fd);
    };
    if ((settings.pipeInput && !openPipe(in)) || (settings.pipeOutput && !openPipe(out)) ||
        (settings.pipeError && !openPipe(err))) {
        // Saved first, as closing may change errno.
        errorNumber = errno;
        closeAll();
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves close-on-exec off the copy, so the child keeps its standard stream while the
    // original end closes at exec.
    if (settings.pipeInput) posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    if (settings.pipeOutput) posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    if (settings.pipeError) posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    constexpr int kWritten = O_WRONLY | O_CREAT | O_TRUNC;
    // The actions run in the order added: a file opened here replaces a pipe set above, and
    // relative file names are resolved before the change of directory below.
    if (!settings.inputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, settings.inputFile.c_str(), O_RDONLY, 0);
    }
    if (!settings.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, settings.outputFile.c_str(), kWritten, 0644);
    }
    if (!settings.errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, settings.errorFile.c_str(), kWritten, 0644);
    }
    if (!settings.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, settings.workingDirectory.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    int flags = 0;
    if (settings.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (settings.defaultSignals) {
        // An ignored signal stays ignored across exec; a test runner or we ourselves (SIGPIPE) may ignore some.
        flags |= POSIX_SPAWN_SETSIGDEF;
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
    }
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags));

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& entry : settings.environment) environment.push_back(const_cast<char*>(entry.c_str()));
    environment.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(),
                                        settings.environment.empty() ? environ : environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // If we kept the child's ends open, readAll would wait for good, since we would hold a write
    // end ourselves.
    closeDescriptor(in.read);
    closeDescriptor(out.write);
    closeDescriptor(err.write);
    if (spawnError != 0) {
        errorNumber = spawnError;
        closeAll();
        return false;
    }
    child = {pid, in.write, out.read, err.read};
    return true;
}

std::vector<std::string> changedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // Changed names are left out here and added below only with a value, so a changed variable
        // does not appear twice.
        if (!changes.contains(std::string(text.substr(0, text.find('='))))) environment.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) environment.push_back(name + "=" + *value);
    }
    return environment;
}

bool isOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (true) {
        const std::size_t colon = folders.find(':');
        // An empty part of PATH means the current folder: ":/usr/bin" tries "./" and then
        // "/usr/bin/". Without a PATH, "./" is the one tried.
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

int waitForChild(RunningChild& child) {
    // Read the output before calling this: a child still writing after these are closed gets
    // SIGPIPE or an error.
    closeDescriptor(child.input);
    closeDescriptor(child.output);
    closeDescriptor(child.error);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::optional<int> waitForChildStatus(RunningChild& child, std::chrono::milliseconds timeout) {
    // waitpid with -1 would collect any child, so one already waited for stops here.
    if (child.pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            child.pid = -1;
            return status;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input) {
    ChildResult result;
    RunningChild child;
    int errorNumber = 0;
    ChildSettings settings;
    settings.pipeInput = true;
    settings.pipeOutput = true;
    if (!startChild(argv, settings, child, errorNumber)) {
        result.startError = std::strerror(errorNumber);
        return result;
    }
    result.started = true;

    // Feed and drain at once, so that neither side can block the other on a full pipe.
    std::thread feeder([&] {
        writeAll(child.input, input.data(), input.size());
        // A child that reads to the end of its input finishes only after this close; without it
        // readAll below could wait for good.
        closeDescriptor(child.input);
    });
    result.output = readAll(child.output);
    // The feeder must be done with child.input before waitForChild closes it.
    feeder.join();

    const int status = waitForChild(child);
    // An end by signal comes as 128 plus its number, so SIGKILL gives 137 and becomes -1.
    result.exitStatus = status < 128 ? status : -1;
    return result;
}

}  // namespace orvanth::tools

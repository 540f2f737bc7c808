/*
 * Starts a child with pipes on its standard input and output, then writes the input from a second
 * thread while the calling thread collects the output. Once the output ends and the writer is
 * joined, the child is reaped for its exit status.
 */
#include "tools/tracks/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvanth::tools {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

bool OpenPipe(Pipe& p) {
    int fds[2];
    // Close-on-exec keeps the pipe's original descriptors out of the child, which would otherwise
    // hold its own input open and never see its end.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    p = {fds[0], fds[1]};
    return true;
}

// Resetting to -1 makes a second call, or a call on a pipe that was never opened, do nothing.
void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void WriteAll(int fd, const std::string& data) {
    // write may take only part of the data, so the loop goes on from the bytes already accepted.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the child stopped reading; its exit status tells the rest
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const std::string& input) {
    ChildResult result;
    Pipe in;
    Pipe out;
    if (!OpenPipe(in) || !OpenPipe(out)) {
        result.startError = std::strerror(errno);
        Close(in.read);
        Close(in.write);
        return result;
    }
    // A child that exits early must not kill us through a write to its closed input.
    std::signal(SIGPIPE, SIG_IGN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates do not inherit close-on-exec, so these two survive into the child.
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number directly instead of setting errno. args[0] is the
    // program to find, so argv must not be empty.
    const int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Close(in.read);
    // While this process held a write end, the read loop below would never reach end of file.
    Close(out.write);
    if (spawnError != 0) {
        result.startError = std::strerror(spawnError);
        Close(in.write);
        Close(out.read);
        return result;
    }
    result.started = true;

    // Feed and drain at once, so that neither side can block the other on a full pipe.
    std::thread feeder([&] {
        WriteAll(in.write, input);
        // Closing tells the child that its input is complete.
        Close(in.write);
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(out.read, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    feeder.join();
    Close(out.read);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves exitStatus at -1.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

}  // namespace orvanth::tools

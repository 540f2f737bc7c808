#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "demo_facts.h"

namespace orvanth::test {

VirtualDisplay::VirtualDisplay(int width, int height, const std::vector<std::string>& serverArguments) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(kVirtualScreenDepth);
    std::vector<std::string> command{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), serverArguments.begin(), serverArguments.end());
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        setpgid(0, 0);
        // The server ends with the test's process however that ends (a crash, ctest's time limit), and holds none
        // of the test's output streams: ctest waits for those to close, and a server left holding them would keep
        // a finished test running until its time limit.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    // Xvfb writes its display number to the pipe once it accepts connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (pid_ > 0 && poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // It ends in a fraction of a second; one that does not is not waited for longer than this.
    int status = 0;
    for (int tries = 0; tries < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++tries) usleep(10000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
}

}  // namespace orvanth::test

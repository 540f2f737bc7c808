// The tests' view of an X display: the window search while other windows come and go (a program's probe window
// at its start, one closing), as they do while the tests wait for a program's window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

// In a child process of its own: a window titled "steady" stays mapped while `rounds` others are made, mapped and
// destroyed. When they are done the child says so on `done` and keeps its window until
// `release` is closed.
pid_t startWindowChurn(const std::string& display, int rounds, const int (&done)[2], const int (&release)[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(done[0]);
    close(release[1]);
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) _exit(2);
    const Window root = DefaultRootWindow(x);
    const Window steady = XCreateSimpleWindow(x, root, 0, 0, 40, 40, 0, 0, 0);
    XStoreName(x, steady, "steady");
    XMapWindow(x, steady);
    XSync(x, False);
    // Forty passing windows at a time, the oldest destroyed as each new one comes: a search lists many that may
    // be gone by the time it asks about them.
    std::deque<Window> passing;
    for (int i = 0; i < rounds; ++i) {
        passing.push_back(XCreateSimpleWindow(x, root, 50, 0, 20, 20, 0, 0, 0));
        XStoreName(x, passing.back(), "passing");
        XMapWindow(x, passing.back());
        XLowerWindow(x, passing.back());  // below the steady one: listed, and asked about, before it
        if (passing.size() > 40) {
            XDestroyWindow(x, passing.front());
            passing.pop_front();
        }
        XFlush(x);
    }
    XSync(x, False);
    const char said = 'd';
    if (write(done[1], &said, 1) != 1) _exit(3);
    char nothing = 0;
    while (read(release[0], &nothing, 1) > 0) {
    }
    XCloseDisplay(x);
    _exit(0);
}

// Windows that go away between the listing and the questions about them are passed over; the one that stays is
// found every time, and the test's process lives on (Xlib's default answer to the error ends it).
TEST(X11Screen, TheWindowSearchPassesOverWindowsThatGoAway) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    int done[2];
    int release[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t churn = startWindowChurn(display.name(), 3000, done, release);
    ASSERT_GT(churn, 0);
    close(done[1]);
    close(release[0]);
    const auto churnDone = [&] {
        pollfd said{done[0], POLLIN, 0};
        return poll(&said, 1, 0) > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!findMappedWindow(display.name(), "steady") && !churnDone() && std::chrono::steady_clock::now() < deadline) {
    }
    int searches = 0;
    int missed = 0;
    while (!churnDone()) {
        missed += findMappedWindow(display.name(), "steady") ? 0 : 1;
        ++searches;
    }
    close(release[1]);
    close(done[0]);
    int status = 0;
    for (int tries = 0; tries < 3000 && waitpid(churn, &status, WNOHANG) == 0; ++tries) usleep(10000);
    if (kill(churn, 0) == 0 && waitpid(churn, &status, WNOHANG) == 0) {
        kill(churn, SIGKILL);
        waitpid(churn, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the churn did not run";
    EXPECT_EQ(missed, 0) << "of " << searches << " searches";
    EXPECT_GT(searches, 0);
}

}  // namespace
}  // namespace orvanth::test

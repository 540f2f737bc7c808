// The tests' view of an X display: the window search while other windows come and go (a program's probe window
// at its start, one closing), as they do while the tests wait for a program's window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <string>

#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {
namespace {

// In a child process of its own: a window titled "steady" stays mapped while others are made, mapped and destroyed
// until `release` is closed. It says on `going` when the first of them has gone.
pid_t startWindowChurn(const std::string& display, const int (&going)[2], const int (&release)[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(going[0]);
    close(release[1]);
    int tell = going[1];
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
    for (pollfd released{release[0], POLLIN, 0}; poll(&released, 1, 0) == 0;) {
        passing.push_back(XCreateSimpleWindow(x, root, 50, 0, 20, 20, 0, 0, 0));
        XStoreName(x, passing.back(), "passing");
        XMapWindow(x, passing.back());
        XLowerWindow(x, passing.back());  // below the steady one: listed, and asked about, before it
        if (passing.size() > 40) {
            XDestroyWindow(x, passing.front());
            passing.pop_front();
            XSync(x, False);
            const char gone = 'g';
            if (tell >= 0 && write(tell, &gone, 1) != 1) _exit(3);
            if (tell >= 0) close(tell);
            tell = -1;
        }
        XFlush(x);
    }
    XCloseDisplay(x);
    _exit(0);
}

// Windows that go away between the listing and the questions about them are passed over; the one that stays is
// found every time, and the test's process lives on (Xlib's default answer to the error ends it). The windows come
// and go for as long as the searches run.
TEST(X11Screen, TheWindowSearchPassesOverWindowsThatGoAway) {
    VirtualDisplay display(320, 180);
    ASSERT_TRUE(display.running());
    int going[2];
    int release[2];
    ASSERT_EQ(pipe(going), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t churn = startWindowChurn(display.name(), going, release);
    ASSERT_GT(churn, 0);
    close(going[1]);
    close(release[0]);
    char gone = 0;
    const bool churning = read(going[0], &gone, 1) == 1;  // the steady window is up and passing ones go away
    close(going[0]);
    constexpr int kSearches = 300;
    int missed = 0;
    for (int search = 0; churning && search < kSearches; ++search) {
        missed += findMappedWindow(display.name(), "steady") ? 0 : 1;
    }
    close(release[1]);
    int status = 0;
    waitpid(churn, &status, 0);
    ASSERT_TRUE(churning) << "the windows never came and went";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the churn ended with " << status;
    EXPECT_EQ(missed, 0) << "of " << kSearches << " searches";
}

}  // namespace
}  // namespace orvanth::test

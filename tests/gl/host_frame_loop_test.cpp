// The frame loop's exits, driven through the real platform stand-in: messages posted to the window, SDL events
// as the system would send them, and the host's own window procedure.
#include <epoxy/gl.h>

#include <csignal>

#include "host/frame_loop.h"
#include "tests/support/demo_window_fixture.h"

namespace orvanth::test {
namespace {

// The draw callback raises the same framesDrawn that recordingWindowProc stores with each message,
// which is how the tests place messages between frames. SetUp resets it, so each test calls run()
// once and counts from 0.
class FrameLoop : public DemoWindowTest {
protected:
    int run() {
        return host::runFrameLoop(dc, [] {
            glClear(GL_COLOR_BUFFER_BIT);
            ++framesDrawn;
        });
    }
};

// The two exits differ in their result, 18 from the quit message and 0 from Escape, so the
// returned value shows which one was taken.
TEST_F(FrameLoop, QueuedQuitWinsOverPressedEscape) {
    PostQuitMessage(18);
    pushKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(framesDrawn, 0) << "the quit message ends the loop before anything is drawn";
}

TEST_F(FrameLoop, EscapeHeldFromTheStartStillDrawsOneFrame) {
    pushKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(framesDrawn, 1);
}

// Both events are queued before the loop first polls, so the key is already up when it is
// examined; the press has to be remembered for the loop to end.
TEST_F(FrameLoop, EscapePressedAndReleasedBetweenPollsStillEnds) {
    pushKey(SDL_SCANCODE_ESCAPE, true);
    pushKey(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(framesDrawn, 1);
}

struct BurstCase {
    const char* what;
    int messages;
    bool endWithNotification;  // else the quit is requested directly, behind the burst
    // Also the number of messages the window procedure must see. A notification is itself
    // dispatched and takes a frame, giving 6 + 1 = 7, while a direct quit request never reaches
    // the procedure and adds none.
    int expectedFrames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BurstCase.
void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.what; }

class FrameLoopBurst : public FrameLoop, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(FrameLoopBurst, IsTakenOneMessagePerFrameBeforeTheQuit) {
    const BurstCase& c = GetParam();
    // Distinct message numbers let the checks below prove the order as well as the count.
    for (int i = 0; i < c.messages; ++i) ASSERT_TRUE(PostMessageA(window, WM_USER + static_cast<UINT>(i), 0, 0));
    if (c.endWithNotification) {
        PostMessageA(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 1);
    } else {
        PostQuitMessage(18);
    }
    EXPECT_EQ(run(), 18) << c.what;
    EXPECT_EQ(framesDrawn, c.expectedFrames) << c.what;
    // Must be an ASSERT: the loop below indexes the records, and a short list would be read past
    // its end.
    ASSERT_EQ(dispatched.size(), static_cast<std::size_t>(c.expectedFrames)) << c.what;
    for (int i = 0; i < c.messages; ++i) {
        EXPECT_EQ(dispatched[static_cast<std::size_t>(i)].message, WM_USER + static_cast<UINT>(i));
        // Message 0 arrives before the first frame and message 5 after five frames.
        EXPECT_EQ(dispatched[static_cast<std::size_t>(i)].framesDrawnBefore, i) << "one message per frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, FrameLoopBurst,
                         ::testing::Values(BurstCase{"six messages, then the quit request", 6, false, 6},
                                           BurstCase{"six messages, then the soundtrack's end", 6, true, 7},
                                           BurstCase{"the soundtrack's end alone", 0, true, 1}));

// Each way the window can be closed from outside reaches the window as WM_CLOSE, whose default handling destroys
// it; the quit message follows, one frame later.
struct CloseCase {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture; the window exists only once
    // SetUp has run and is passed in.
    void (*request)(HWND window);
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.what; }

class FrameLoopClose : public FrameLoop, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FrameLoopClose, EndsWith18AfterTheWindowIsDestroyed) {
    GetParam().request(window);
    EXPECT_EQ(run(), 18) << GetParam().what;
    EXPECT_EQ(framesDrawn, 1) << GetParam().what;
    // Destroying the window sends the last two messages from within the handling of WM_CLOSE, so
    // all three fall before the single frame.
    EXPECT_EQ(messagesOnly(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY})) << GetParam().what;
    EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FrameLoopClose,
    ::testing::Values(CloseCase{"the window's close request", pushWindowClose},
                      CloseCase{"SDL's quit request", [](HWND) { pushQuitRequest(); }},
                      CloseCase{"SIGTERM", [](HWND) { raise(SIGTERM); }},
                      CloseCase{"SIGINT", [](HWND) { raise(SIGINT); }},
                      CloseCase{"Alt+F4",
                                [](HWND target) {
                                    const Uint32 id = SDL_GetWindowID(sdlWindowOf(target));
                                    pushKey(SDL_SCANCODE_F4, true, KMOD_LALT, id);
                                }},
                      CloseCase{"WM_CLOSE posted to the window",
                                [](HWND target) { PostMessageA(target, WM_CLOSE, 0, 0); }}));

class FrameLoopNotification : public FrameLoop, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(FrameLoopNotification, AnyFlagEndsWith18) {
    PostMessageA(window, MM_MCINOTIFY, GetParam(), 1);
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(framesDrawn, 1);
    // Here the window outlives the loop, and TearDown destroys it.
    EXPECT_TRUE(IsWindow(window)) << "the notification ends the demo without closing the window";
}

INSTANTIATE_TEST_SUITE_P(Flags, FrameLoopNotification,
                         ::testing::Values(MCI_NOTIFY_SUCCESSFUL, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED,
                                           MCI_NOTIFY_FAILURE));

}  // namespace
}  // namespace orvanth::test

// The message queue of the platform stand-in, without windows: thread messages, the quit request, filters.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

// Empties the calling thread's queue and returns the message numbers in the order taken; a pending
// quit request appears as WM_QUIT, because PeekMessageA reports it with TRUE.
std::vector<UINT> takeAll() {
    std::vector<UINT> taken;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) taken.push_back(message.message);
    return taken;
}

class MessageQueue : public ::testing::Test {
protected:
    // The queue belongs to the thread, not the fixture, so whatever an earlier test left there
    // would otherwise turn up in this one.
    void SetUp() override { takeAll(); }
};

TEST_F(MessageQueue, PostedMessagesComeOutInOrderOnePerCall) {
    // The negated lParam, 0 down to -4, shows that signed values come through unchanged.
    for (UINT i = 0; i < 5; ++i) ASSERT_TRUE(PostMessageA(nullptr, WM_USER + i, i, -static_cast<LPARAM>(i)));
    for (UINT i = 0; i < 5; ++i) {
        MSG message{};
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_USER + i);
        EXPECT_EQ(message.wParam, i);
        EXPECT_EQ(message.lParam, -static_cast<LPARAM>(i));
    }
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, QuitComesOnlyOnceTheQueueIsDrainedAndOnlyOnce) {
    PostMessageA(nullptr, WM_USER, 0, 0);
    PostQuitMessage(18);
    PostMessageA(nullptr, WM_USER + 1, 0, 0);  // posted after the quit request, still taken before it

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 18u);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit request is used up once taken";
}

TEST_F(MessageQueue, PeekingWithoutRemovingLeavesMessageAndQuitInPlace) {
    PostMessageA(nullptr, WM_USER + 7, 0, 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 7);
    PostQuitMessage(3);
    // The peek left WM_USER + 7 queued, so it comes out first and the quit request after it.
    EXPECT_EQ(takeAll(), (std::vector<UINT>{WM_USER + 7, WM_QUIT}));

    PostQuitMessage(4);
    // With nothing else queued, this peek meets the quit request itself; were it used up here, the
    // next call would find nothing.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 4u);
}

TEST_F(MessageQueue, RangeFilterTakesTheFirstMatchingMessageAndHoldsBackTheQuit) {
    PostMessageA(nullptr, WM_USER + 1, 0, 0);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);
    PostQuitMessage(18);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 2);
    // WM_USER + 1 lies outside the range and the quit request is held back, so nothing is found;
    // the unfiltered takeAll then gets both.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(takeAll(), (std::vector<UINT>{WM_USER + 1, WM_QUIT}));
}

TEST_F(MessageQueue, EachThreadHasItsOwnQueue) {
    std::thread other([] {
        PostMessageA(nullptr, WM_USER, 0, 0);
        PostQuitMessage(5);
    });
    // Joining first means both posts have happened before this thread looks, so an empty result
    // shows separate queues, not timing.
    other.join();
    EXPECT_TRUE(takeAll().empty());
}

}  // namespace

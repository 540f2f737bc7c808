// The message queue: one per thread, posted messages first in first out, and the quit message only once the
// queue holds nothing else. It knows windows by their handles only: whether one is live, and delivery to its
// procedure, are asked of window.cpp.
//
// Nothing posts from another thread: wave playback's end notifications are collected by the pump on the thread
// that reads the queue, and a stop signal only sets a flag that the pump reads. So the queue has no lock. Windows
// are used on the thread that made them, so a message for a window goes into the calling thread's queue.
#include <deque>

#include "platform/message_queue.h"

namespace {

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitRequested = false;
    int quitCode = 0;
};

thread_local MessageQueue queue;

bool matchesFilter(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}};
}

}  // namespace

namespace orvanth::platform {

bool takeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!matchesFilter(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if ((removeMessage & PM_REMOVE) != 0) queue.posted.erase(it);
        return true;
    }
    // The quit request is a state, not a queue entry: it is seen only when nothing else is waiting.
    const bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (queue.quitRequested && quitInRange) {
        *msg = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if ((removeMessage & PM_REMOVE) != 0) queue.quitRequested = false;
        return true;
    }
    return false;
}

}  // namespace orvanth::platform

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !IsWindow(window)) return FALSE;
    queue.posted.push_back(makeMessage(window, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    queue.quitRequested = true;
    queue.quitCode = exitCode;
}

// Keyboard messages are never queued here (keys are read with GetAsyncKeyState), so there is nothing to translate.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    return orvanth::platform::deliverToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

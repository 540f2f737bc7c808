// The message queue: one per thread, posted messages first in first out, and the quit message only once the
// queue holds nothing else.
#include <deque>
#include <mutex>

#include "platform/internal.h"
#include "platform/windowing.h"

namespace orvanth::platform {

struct MessageQueue {
    std::mutex lock;  // a window's queue may be posted to from another thread
    std::deque<MSG> posted;
    bool quitRequested = false;
    int quitCode = 0;
};

MessageQueue& currentThreadQueue() {
    thread_local MessageQueue queue;
    return queue;
}

void postToQueue(MessageQueue& queue, const MSG& message) {
    std::lock_guard guard(queue.lock);
    queue.posted.push_back(message);
}

}  // namespace orvanth::platform

using orvanth::platform::MessageQueue;

namespace {

bool matchesFilter(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}};
}

}  // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue* queue = &orvanth::platform::currentThreadQueue();
    if (window != nullptr) {
        if (!IsWindow(window)) return FALSE;
        queue = window->ownerQueue;
    }
    orvanth::platform::postToQueue(*queue, makeMessage(window, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    MessageQueue& queue = orvanth::platform::currentThreadQueue();
    std::lock_guard guard(queue.lock);
    queue.quitRequested = true;
    queue.quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    orvanth::platform::pumpEvents();
    MessageQueue& queue = orvanth::platform::currentThreadQueue();
    std::lock_guard guard(queue.lock);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!matchesFilter(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if ((removeMessage & PM_REMOVE) != 0) queue.posted.erase(it);
        return TRUE;
    }
    // The quit request is a state, not a queue entry: it is seen only when nothing else is waiting.
    const bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (queue.quitRequested && quitInRange) {
        *msg = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if ((removeMessage & PM_REMOVE) != 0) queue.quitRequested = false;
        return TRUE;
    }
    return FALSE;
}

// Keyboard messages are never queued here (keys are read with GetAsyncKeyState), so there is nothing to translate.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || !IsWindow(msg->hwnd)) return 0;
    return msg->hwnd->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    return window->procedure(window, message, wParam, lParam);
}

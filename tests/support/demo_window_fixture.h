#pragma once
// A window of the real platform stand-in whose procedure records every message and hands it on to the demo's
// window procedure, with a GL context made by the host; and SDL events pushed as if they came from the system.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/demo_window.h"
#include "host/gl_context.h"
#include "platform/win32.h"
#include "platform/sdl/sdl_device.h"
#include "platform/standin_private.h"

namespace orvanth::test {

struct DispatchedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int framesDrawnBefore;  // frames the loop had drawn when the message reached the procedure
};

// The SDL window behind a window of the stand-in (these tests drive the SDL backend's own events).
inline SDL_Window* sdlWindowOf(HWND window) { return platform::sdl::sdlWindowOf(platform::deviceWindowOf(window)); }

inline std::vector<DispatchedMessage> dispatched;
inline int framesDrawn = 0;

inline LRESULT CALLBACK recordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    dispatched.push_back(DispatchedMessage{message, wParam, lParam, framesDrawn});
    return host::demoWindowProc(window, message, wParam, lParam);
}

inline constexpr const char* kRecordingClass = "Orvanth test window";

inline void pushKey(SDL_Scancode key, bool down, Uint16 modifiers = KMOD_NONE, Uint32 windowId = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.windowID = windowId;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

inline void pushWindowClose(HWND window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(sdlWindowOf(window));
    SDL_PushEvent(&event);
}

inline void pushQuitRequest() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

inline std::vector<UINT> messagesOnly() {
    std::vector<UINT> result;
    for (const auto& entry : dispatched) result.push_back(entry.message);
    return result;
}

// A small visible pop-up window of the recording class with the host's GL context current; the queue, the
// key state and the records start empty.
class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEXA);
        windowClass.lpfnWndProc = recordingWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kRecordingClass;
        RegisterClassExA(&windowClass);  // refused after the first time: the class exists already
        window = CreateWindowExA(0, kRecordingClass, kRecordingClass, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        dc = host::createGLContext(window);
        ASSERT_EQ(host::missingGLRequirement(), "");
        pushKey(SDL_SCANCODE_ESCAPE, false);
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        }
        GetAsyncKeyState(VK_ESCAPE);
        dispatched.clear();
        framesDrawn = 0;
    }

    void TearDown() override {
        if (IsWindow(window) != FALSE) DestroyWindow(window);
    }

    HWND window = nullptr;
    HDC dc = nullptr;
};

}  // namespace orvanth::test

#pragma once
// The demo's one window: a borderless pop-up, visible and maximised, and its window procedure.
#include "platform/win32.h"

namespace orvanth::host {

inline constexpr const char* kDemoWindowName = "Orvanth I";  // class name and caption

// Registers the class and creates the window; neither result is examined (a null window is the host's to handle).
HWND createDemoWindow(HINSTANCE instance);

// Quits with 18 when the window is destroyed or any soundtrack notification arrives; the rest is default handling.
LRESULT CALLBACK demoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvanth::host

#include "host/demo_window.h"

#include "demo_facts.h"

namespace orvanth::host {

HWND createDemoWindow(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = demoWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kDemoWindowName;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, kDemoWindowName, kDemoWindowName, WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, CW_USEDEFAULT,
                           CW_USEDEFAULT, kDisplayModeWidth, kDisplayModeHeight, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK demoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
        case MM_MCINOTIFY:  // the notification's flag does not matter: any notification ends the demo
            PostQuitMessage(kQuitStatus);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace orvanth::host

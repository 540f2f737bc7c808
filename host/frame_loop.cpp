#include "host/frame_loop.h"

#include "demo_facts.h"

namespace orvanth::host {

int runFrameLoop(HDC deviceContext, const std::function<void()>& drawFrame) {
    for (;;) {
        MSG message{};
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        drawFrame();
        SwapBuffers(deviceContext);
        if (GetAsyncKeyState(VK_ESCAPE) != 0) return kEscapeStatus;
    }
}

}  // namespace orvanth::host

#pragma once
// The message queue and the delivery to window procedures as every backend of the stand-in shares them: the queue
// (messages.cpp) knows windows by their handles only and asks the backend's window records for the rest.
#include "platform/win32_standin.h"

namespace orvanth::platform {

// Hands a message to the window's procedure at once; 0 when the window is not a live one (the backend's windows).
LRESULT deliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes (or, without PM_REMOVE, looks at) the first posted message that passes the filter, or the quit request
// once nothing else is waiting. Reads no events: PeekMessageA pumps first (messages.cpp).
bool takeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);

}  // namespace orvanth::platform

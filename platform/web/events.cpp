// PeekMessageA on the web: what happened in the page while the program waited for the frame (the end of the
// music) becomes messages, then at most one message is taken. Keys are read with GetAsyncKeyState.
#include "platform/web/web_private.h"

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    orvanth::platform::web::postDueWaveNotifications();
    return orvanth::platform::takeMessage(msg, window, filterMin, filterMax, removeMessage) ? TRUE : FALSE;
}

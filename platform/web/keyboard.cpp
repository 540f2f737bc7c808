// The asynchronous key state from the page's key events: down now, and pressed since the previous query. Keys are
// known by position (the event's code), so the layout does not matter. The browser keeps Escape for leaving full
// screen and may not pass it on; leaving full screen counts as a press of Escape.
#include <emscripten/html5.h>

#include <array>
#include <cstring>

#include "platform/web/web_private.h"

namespace {

struct KeyState {
    int virtualKey;
    const char* code;
    bool down = false;
    bool pressedSinceQuery = false;
};

std::array keys{KeyState{VK_ESCAPE, "Escape"}, KeyState{VK_F4, "F4"}};

KeyState* stateOf(int virtualKey) {
    for (KeyState& key : keys) {
        if (key.virtualKey == virtualKey) return &key;
    }
    return nullptr;
}

EM_BOOL noteKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    for (KeyState& key : keys) {
        if (std::strcmp(event->code, key.code) != 0) continue;
        key.down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
        if (key.down) key.pressedSinceQuery = true;
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL noteFullScreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    if (event->isFullscreen == EM_FALSE) stateOf(VK_ESCAPE)->pressedSinceQuery = true;
    return EM_FALSE;
}

}  // namespace

namespace orvanth::platform::web {

void listenToKeys() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, noteKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, noteKey);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                             noteFullScreenChange);
}

}  // namespace orvanth::platform::web

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query. The page's events arrive while the
// program waits for the next frame, so they are all in by the next query.
SHORT GetAsyncKeyState(int virtualKey) {
    KeyState* key = stateOf(virtualKey);
    if (key == nullptr) return 0;
    const bool pressed = key->pressedSinceQuery;
    key->pressedSinceQuery = false;
    return static_cast<SHORT>((key->down ? 0x8000 : 0) | (pressed ? 1 : 0));
}

// The asynchronous key state: down now, and pressed since the previous query. SDL's key events give both while
// a window of ours has the keyboard; on X11 the keyboard itself is asked too, so a key held down before the window
// took the keyboard, or pressed while another window has it, counts as down.
#include <SDL_syswm.h>

#include <array>
#include <optional>

#include "platform/windowing.h"

namespace {

struct KeyState {
    bool down = false;
    bool pressedSinceQuery = false;
};

struct KeyBinding {
    int virtualKey;
    SDL_Scancode scancode;  // by position, so that the layout does not matter
    unsigned long x11KeySym;
};

constexpr std::array kBindings{KeyBinding{VK_ESCAPE, SDL_SCANCODE_ESCAPE, 0xFF1B /* XK_Escape */},
                               KeyBinding{VK_F4, SDL_SCANCODE_F4, 0xFFC1 /* XK_F4 */}};
std::array<KeyState, kBindings.size()> keyStates;

std::optional<std::size_t> bindingOf(int virtualKey) {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].virtualKey == virtualKey) return i;
    }
    return std::nullopt;
}

KeyState* stateOf(SDL_Scancode scancode) {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].scancode == scancode) return &keyStates[i];
    }
    return nullptr;
}

bool heldOnKeyboard(const KeyBinding& binding) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_Window* window = orvanth::platform::anySdlWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    const KeyCode code = XKeysymToKeycode(display, binding.x11KeySym);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
#else
    static_cast<void>(binding);
    return false;
#endif
}

}  // namespace

namespace orvanth::platform {

void noteKeyEvent(const SDL_KeyboardEvent& event) {
    KeyState* state = stateOf(event.keysym.scancode);
    if (state == nullptr) return;
    state->down = event.state == SDL_PRESSED;
    if (state->down) state->pressedSinceQuery = true;
}

}  // namespace orvanth::platform

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query. Events waiting in SDL are read
// first, so a press is seen at the next query even when no message was taken in between.
SHORT GetAsyncKeyState(int virtualKey) {
    orvanth::platform::pumpEvents();
    const std::optional<std::size_t> index = bindingOf(virtualKey);
    if (!index) return 0;
    KeyState* state = &keyStates[*index];
    const bool down = state->down || heldOnKeyboard(kBindings[*index]);
    const int result = (down ? 0x8000 : 0) | (state->pressedSinceQuery ? 1 : 0);
    state->pressedSinceQuery = false;
    return static_cast<SHORT>(result);
}

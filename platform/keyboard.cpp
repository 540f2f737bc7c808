// The asynchronous key state: down now, and pressed since the previous query. The key transitions the event pump
// collected give both while a window of ours has the keyboard; on X11 the keyboard itself is asked too, so a key
// held down before the window took the keyboard, or pressed while another window has it, counts as down.
#include <SDL_syswm.h>

#include <array>
#include <optional>

#include "platform/standin_private.h"

namespace {

struct KeyBinding {
    int virtualKey;
    SDL_Scancode scancode;  // by position, so that the layout does not matter
    unsigned long x11KeySym;
};

constexpr std::array kBindings{KeyBinding{VK_ESCAPE, SDL_SCANCODE_ESCAPE, 0xFF1B /* XK_Escape */},
                               KeyBinding{VK_F4, SDL_SCANCODE_F4, 0xFFC1 /* XK_F4 */}};

std::optional<std::size_t> bindingOf(int virtualKey) {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].virtualKey == virtualKey) return i;
    }
    return std::nullopt;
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

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query. The event pump reads what waits in
// SDL first, so a press is seen at the next query even when no message was taken in between.
SHORT GetAsyncKeyState(int virtualKey) {
    orvanth::platform::pumpEvents();
    const std::optional<std::size_t> index = bindingOf(virtualKey);
    if (!index) return 0;
    const KeyBinding& binding = kBindings[*index];
    const orvanth::platform::KeyTransitions seen = orvanth::platform::takeKeyTransitions(binding.scancode);
    const bool down = seen.down || heldOnKeyboard(binding);
    return static_cast<SHORT>((down ? 0x8000 : 0) | (seen.pressedSinceQuery ? 1 : 0));
}

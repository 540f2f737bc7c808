// Keys held on the keyboard itself, asked of X11 where SDL runs on it: a key held down before the window took the
// keyboard, or pressed while another window has it.
#include <SDL_syswm.h>

#include "platform/sdl/sdl_device.h"

namespace orvanth::platform::device {
namespace {

unsigned long keySymOf(Key key) {
    switch (key) {
        case Key::Escape: return 0xFF1B;  // XK_Escape
        case Key::F4: return 0xFFC1;      // XK_F4
        case Key::Space: return 0x0020;   // XK_space
        default: return 0;
    }
}

}  // namespace

bool keyHeldOnKeyboard(Key key) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const unsigned long keySym = keySymOf(key);
    SDL_Window* window = sdl::anySdlWindow();
    if (keySym == 0 || window == nullptr || displayLost()) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const KeyCode code = XKeysymToKeycode(display, keySym);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
#else
    static_cast<void>(key);
    return false;
#endif
}

}  // namespace orvanth::platform::device

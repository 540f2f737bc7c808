// The one place that reads SDL's events, turned into the device layer's. The stop signals are caught here from
// the start of the process (not only once SDL's video has started, which takes a while), so that even an early
// one reaches the program as an event.
#include <csignal>

#include "platform/sdl/sdl_device.h"

namespace orvanth::platform::device {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void noteStopRequest(int) { stopRequested = 1; }

[[maybe_unused]] const bool stopSignalsCaught = [] {
    struct sigaction action {};
    action.sa_handler = noteStopRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}();

Key keyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
        case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::Other;
    }
}

unsigned modifiersOf(Uint16 mod) {
    return ((mod & KMOD_SHIFT) != 0 ? modifier::Shift : 0u) | ((mod & KMOD_CTRL) != 0 ? modifier::Control : 0u) |
           ((mod & KMOD_ALT) != 0 ? modifier::Alt : 0u);
}

unsigned heldModifiers() { return modifiersOf(static_cast<Uint16>(SDL_GetModState())); }

// The character of a printable key in the current layout: SDL's key codes below its scancode range are the
// characters themselves; Shift makes a letter upper case.
char32_t characterOf(const SDL_Keysym& key) {
    if ((key.sym & SDLK_SCANCODE_MASK) != 0 || key.sym < 32 || key.sym == SDLK_DELETE) return 0;
    if ((key.mod & KMOD_SHIFT) != 0 && key.sym == '=') return U'+';
    if ((key.mod & KMOD_SHIFT) != 0 && key.sym >= 'a' && key.sym <= 'z') return static_cast<char32_t>(key.sym - 32);
    return static_cast<char32_t>(key.sym);
}

int buttonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_RIGHT: return 3;
        default: return button;
    }
}

// A mouse event at a place in a window, with the modifier keys held.
Event pointerEvent(EventType type, Uint32 windowId, int x, int y) {
    Event event;
    event.type = type;
    event.window = sdl::windowFromSdlId(windowId);
    event.x = x;
    event.y = y;
    event.modifiers = heldModifiers();
    return event;
}

// False for SDL's events that mean nothing to the layer.
bool translate(const SDL_Event& from, Event& to) {
    to = Event{};
    switch (from.type) {
        case SDL_QUIT:  // the system asks the program to end: every window is asked to close
            to.type = EventType::CloseRequest;
            return true;
        case SDL_WINDOWEVENT:
            to.window = sdl::windowFromSdlId(from.window.windowID);
            if (from.window.event == SDL_WINDOWEVENT_CLOSE) {
                to.type = EventType::CloseRequest;
                return to.window != nullptr;
            }
            if (from.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const Size size = drawableSize(to.window);
                to.type = EventType::Resized;
                to.x = size.width;
                to.y = size.height;
                return to.window != nullptr;
            }
            if (from.window.event == SDL_WINDOWEVENT_EXPOSED) {
                to.type = EventType::Exposed;
                return to.window != nullptr;
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            to.type = from.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            to.window = sdl::windowFromSdlId(from.key.windowID);
            to.key = keyOf(from.key.keysym.scancode);
            to.character = characterOf(from.key.keysym);
            to.modifiers = modifiersOf(from.key.keysym.mod);
            to.repeat = from.key.repeat != 0;
            return true;
        case SDL_MOUSEMOTION:
            to = pointerEvent(EventType::MouseMove, from.motion.windowID, from.motion.x, from.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            to = pointerEvent(from.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp,
                              from.button.windowID, from.button.x, from.button.y);
            to.button = buttonOf(from.button.button);
            return true;
        case SDL_MOUSEWHEEL:
            to = pointerEvent(EventType::MouseWheel, from.wheel.windowID, from.wheel.mouseX, from.wheel.mouseY);
            to.wheelX = from.wheel.preciseX;
            to.wheelY = from.wheel.preciseY;
            if (from.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                to.wheelX = -to.wheelX;
                to.wheelY = -to.wheelY;
            }
            return true;
        default:
            return false;
    }
}

// The events of our own making come first: a stop signal, a lost display.
bool takeOwnEvent(Event& event) {
    if (stopRequested != 0) {
        stopRequested = 0;
        event = Event{};
        event.type = EventType::Stop;
        return true;
    }
    if (sdl::takeDisplayLost()) {
        event = Event{};
        event.type = EventType::DisplayLost;
        return true;
    }
    return false;
}

bool videoReadable() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !displayLost(); }

}  // namespace

bool pollEvent(Event& event) {
    if (takeOwnEvent(event)) return true;
    if (!videoReadable()) return false;
    SDL_Event sdlEvent;
    while (SDL_PollEvent(&sdlEvent) != 0) {
        if (translate(sdlEvent, event)) return true;
        if (takeOwnEvent(event)) return true;  // the poll may have found the display gone
    }
    return takeOwnEvent(event);
}

bool waitEvent(Event& event, int milliseconds) {
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(milliseconds > 0 ? milliseconds : 0);
    while (true) {
        if (pollEvent(event)) return true;
        const Uint64 now = SDL_GetTicks64();
        if (now >= until) return false;
        // In short steps, so that a stop signal or a lost display is seen soon.
        const int step = static_cast<int>(std::min<Uint64>(until - now, 10));
        SDL_Event sdlEvent;
        if (videoReadable()) {
            if (SDL_WaitEventTimeout(&sdlEvent, step) != 0 && translate(sdlEvent, event)) return true;
        } else {
            SDL_Delay(static_cast<Uint32>(step));
        }
    }
}

}  // namespace orvanth::platform::device

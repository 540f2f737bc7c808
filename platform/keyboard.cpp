// The asynchronous key state, kept from SDL's key events: down now, and pressed since the previous query.
#include <array>

#include "platform/windowing.h"

namespace {

struct KeyState {
    bool down = false;
    bool pressedSinceQuery = false;
};

struct KeyBinding {
    int virtualKey;
    SDL_Scancode scancode;
};

// Keys by position, so that the layout does not matter.
constexpr std::array kBindings{KeyBinding{VK_ESCAPE, SDL_SCANCODE_ESCAPE}, KeyBinding{VK_F4, SDL_SCANCODE_F4}};
std::array<KeyState, kBindings.size()> keyStates;

KeyState* stateOf(int virtualKey) {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].virtualKey == virtualKey) return &keyStates[i];
    }
    return nullptr;
}

KeyState* stateOf(SDL_Scancode scancode) {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].scancode == scancode) return &keyStates[i];
    }
    return nullptr;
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
    KeyState* state = stateOf(virtualKey);
    if (state == nullptr) return 0;
    const int result = (state->down ? 0x8000 : 0) | (state->pressedSinceQuery ? 1 : 0);
    state->pressedSinceQuery = false;
    return static_cast<SHORT>(result);
}

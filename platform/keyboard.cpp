// The asynchronous key state: down now, and pressed since the previous query. The key transitions the event pump
// collected give both while a window of ours has the keyboard; where the device can ask the keyboard itself, a
// key held down before the window took the keyboard, or pressed while another window has it, counts as down.
#include <optional>
#include <utility>

#include "platform/standin_private.h"

namespace {

using orvanth::platform::device::Key;

std::optional<Key> keyOf(int virtualKey) {
    switch (virtualKey) {
        case VK_ESCAPE: return Key::Escape;
        case VK_F4: return Key::F4;
        default: return std::nullopt;
    }
}

}  // namespace

// Bit 15: the key is down now. Bit 0: it was pressed since the previous query. The event pump takes what waits in
// the device first, so a press is seen at the next query even when no message was taken in between.
SHORT GetAsyncKeyState(int virtualKey) {
    orvanth::platform::pumpEvents();
    const std::optional<Key> key = keyOf(virtualKey);
    if (!key) return 0;
    const orvanth::platform::KeyTransitions seen = orvanth::platform::takeKeyTransitions(*key);
    const bool down = seen.down || orvanth::platform::device::keyHeldOnKeyboard(*key);
    return static_cast<SHORT>((down ? 0x8000 : 0) | (seen.pressedSinceQuery ? 1 : 0));
}

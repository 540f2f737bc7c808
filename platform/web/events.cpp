// The page's events as the device layer's: keys by position (the event's code), so the layout does not matter.
// The browser keeps Escape for leaving full screen and may not pass it on; leaving full screen counts as a press
// of Escape. The page's events arrive while the program waits for the next frame, so they are all in by the next
// poll.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include "platform/web/web_private.h"

namespace orvanth::platform::device {
namespace {

std::deque<Event> pending;

struct NamedKey {
    const char* code;
    Key key;
};

constexpr std::array kNamedKeys{
    NamedKey{"Escape", Key::Escape},     NamedKey{"Space", Key::Space},        NamedKey{"Enter", Key::Enter},
    NamedKey{"Tab", Key::Tab},           NamedKey{"Backspace", Key::Backspace}, NamedKey{"Delete", Key::Delete},
    NamedKey{"Insert", Key::Insert},     NamedKey{"ArrowLeft", Key::Left},     NamedKey{"ArrowRight", Key::Right},
    NamedKey{"ArrowUp", Key::Up},        NamedKey{"ArrowDown", Key::Down},     NamedKey{"PageUp", Key::PageUp},
    NamedKey{"PageDown", Key::PageDown}, NamedKey{"Home", Key::Home},          NamedKey{"End", Key::End},
    NamedKey{"Minus", Key::Minus},       NamedKey{"Equal", Key::Equals},       NamedKey{"NumpadAdd", Key::KeypadPlus},
    NamedKey{"NumpadSubtract", Key::KeypadMinus}, NamedKey{"NumpadEnter", Key::KeypadEnter},
    NamedKey{"ShiftLeft", Key::LeftShift},        NamedKey{"ShiftRight", Key::RightShift},
    NamedKey{"ControlLeft", Key::LeftControl},    NamedKey{"ControlRight", Key::RightControl},
    NamedKey{"AltLeft", Key::LeftAlt},            NamedKey{"AltRight", Key::RightAlt},
};

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F12", then the named ones.
Key keyOf(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (char c : code.substr(1)) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : 100;
        if (number >= 1 && number <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + number - 1);
    }
    for (const NamedKey& named : kNamedKeys) {
        if (code == named.code) return named.key;
    }
    return Key::Other;
}

char32_t characterOf(const EmscriptenKeyboardEvent& event) {
    // A printable key's `key` is the one character it types.
    const std::string_view key = event.key;
    return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 ? static_cast<char32_t>(key[0]) : 0;
}

EM_BOOL noteKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    Event noted;
    noted.type = eventType == EMSCRIPTEN_EVENT_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
    noted.key = keyOf(event->code);
    noted.character = characterOf(*event);
    noted.modifiers = (event->shiftKey ? modifier::Shift : 0u) | (event->ctrlKey ? modifier::Control : 0u) |
                      (event->altKey ? modifier::Alt : 0u);
    noted.repeat = event->repeat != EM_FALSE;
    pending.push_back(noted);
    // Only the keys the demo answers to are kept from the page; the others keep their meaning in the browser.
    return noted.key == Key::Escape || noted.key == Key::F4 ? EM_TRUE : EM_FALSE;
}

EM_BOOL noteFullScreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    if (event->isFullscreen == EM_FALSE) {
        Event escape;
        escape.key = Key::Escape;
        escape.type = EventType::KeyDown;
        pending.push_back(escape);
        escape.type = EventType::KeyUp;
        pending.push_back(escape);
    }
    return EM_FALSE;
}

}  // namespace

bool pollEvent(Event& event) {
    if (pending.empty()) return false;
    event = pending.front();
    pending.pop_front();
    return true;
}

bool waitEvent(Event& event, int milliseconds) {
    if (pollEvent(event)) return true;
    emscripten_sleep(static_cast<unsigned>(milliseconds > 0 ? milliseconds : 0));
    return pollEvent(event);
}

// The page cannot see the keyboard past its own key events.
bool keyHeldOnKeyboard(Key) { return false; }

}  // namespace orvanth::platform::device

namespace orvanth::platform::web {

void listenToKeys() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, device::noteKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, device::noteKey);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                             device::noteFullScreenChange);
}

}  // namespace orvanth::platform::web

// The millisecond clock on the page's monotonic time (performance.now). A link to a moment moves it on by the
// moment's offset when the music starts, so the host's demo time starts there; a still holds one reading for
// ever, so every frame shows that moment exactly.
#include <emscripten/emscripten.h>

#include "platform/web/web_private.h"

namespace {

std::uint64_t offsetMs = 0;

}  // namespace

namespace orvanth::platform::web {

void startLinkedMoment() { offsetMs = linkedMoment().offsetMs; }

}  // namespace orvanth::platform::web

namespace orvanth::platform::device {

std::uint64_t milliseconds() {
    if (web::linkedMoment().paused) return offsetMs;
    return static_cast<std::uint64_t>(emscripten_get_now()) + offsetMs;
}

}  // namespace orvanth::platform::device

// The millisecond clock on the page's monotonic time (performance.now), free-running and unsigned 32-bit like the
// clock the host is written for. A link to a moment moves it on by the moment's offset when the music starts, so
// the host's demo time starts there; a still holds one reading for ever, so every frame shows that moment exactly.
#include <emscripten/emscripten.h>

#include "platform/web/web_private.h"

namespace {

DWORD offsetMs = 0;

}  // namespace

namespace orvanth::platform::web {

void startLinkedMoment() { offsetMs = linkedMoment().offsetMs; }

}  // namespace orvanth::platform::web

DWORD timeGetTime() {
    if (orvanth::platform::web::linkedMoment().paused) return offsetMs;
    return static_cast<DWORD>(static_cast<unsigned long long>(emscripten_get_now())) + offsetMs;
}

// What the page asked for, read from Module.orvanth, which the page sets before the program starts.
#include <emscripten/emscripten.h>

#include "platform/web/web_private.h"

namespace {

EM_JS(int, linkedOffsetMs, (), { return (Module.orvanth && Module.orvanth.startMs) | 0; });
EM_JS(int, linkedPaused, (), { return Module.orvanth && Module.orvanth.paused ? 1 : 0; });

}  // namespace

namespace orvanth::platform::web {

LinkedMoment linkedMoment() {
    static const LinkedMoment moment{static_cast<std::uint32_t>(linkedOffsetMs()), linkedPaused() != 0};
    return moment;
}

}  // namespace orvanth::platform::web

#pragma once
// The web backend of the device layer from the inside: what its files offer one another. The page (page/)
// starts the program and sets Module.orvanth before it runs: the moment a link asks for, and the decoded
// soundtrack.
//
// The calls run one way:
//   window.cpp  -> events.cpp (starts listening when the first window opens)
//   sound.cpp   -> clock.cpp (the linked moment starts with the music), page_link.cpp
//   clock.cpp   -> page_link.cpp
#include <cstdint>

#include "platform/device.h"

namespace orvanth::platform::web {

// page_link.cpp: what the page asked for. The moment of a link (?t=SECONDS) in whole milliseconds, and whether it
// is held as a still (&paused).
struct LinkedMoment {
    std::uint32_t offsetMs = 0;
    bool paused = false;
};
LinkedMoment linkedMoment();

// clock.cpp: from now on the clock stands at the linked moment: it moves on by the moment's offset (and, for a
// still, stays there). The music starts at the same moment.
void startLinkedMoment();

// events.cpp: starts listening to the page's keys (and its leaving full screen, which is Escape's doing).
void listenToKeys();

// The canvas the windows draw to, as the page names it.
inline constexpr const char* kCanvas = "#canvas";

}  // namespace orvanth::platform::web

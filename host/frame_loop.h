#pragma once
// The frame loop: one message, one frame, one swap, one look at Escape, until an exit fires.
#include <functional>

#include "platform/win32.h"

namespace orvanth::host {

// Returns the exit code: the quit message's value when one is taken (before anything is drawn in that
// iteration), or 0 when Escape is down or was pressed, seen after a swap. Never waits: the swap sets the pace.
int runFrameLoop(HDC deviceContext, const std::function<void()>& drawFrame);

}  // namespace orvanth::host

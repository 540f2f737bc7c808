#pragma once
// The window's pixel format and the legacy GL context, current on this thread for the whole run.
#include <string>

#include "platform/win32.h"

namespace orvanth::host {

// Gives the window a double-buffered RGBA pixel format and a GL context (no version or profile request), makes
// it current, and returns the window's device context. No step's result is examined.
HDC createGLContext(HWND window);

// What the current GL context lacks for the demo, in one line, or empty when it has everything: a context at
// all, GL 4.2 or later, and the legacy vertex path (a compatibility context).
std::string missingGLRequirement();

}  // namespace orvanth::host

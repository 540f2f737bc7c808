#pragma once
// What every backend of the device layer shares (device.cpp): the record of the context current on each thread.
#include "platform/device.h"

namespace orvanth::platform::device {

// Notes what a backend made current on the calling thread (both null: nothing).
void noteCurrent(Window* window, GlContext* context);

}  // namespace orvanth::platform::device

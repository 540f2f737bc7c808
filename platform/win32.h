#pragma once
// The one include switch of the host: on Windows the system's own headers, elsewhere our stand-in over the device layer.
// Host code includes this and nothing else of the platform, so it compiles unchanged on both.
#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include "platform/win32_standin.h"
#endif

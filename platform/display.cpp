// The display: the screen's size and the display mode. A requested mode is kept and applied when a full-screen
// window opens (the device layer puts it back when the process ends).
#include "platform/standin_private.h"

namespace {

std::optional<orvanth::platform::device::DisplayModeRequest> keptMode;

}  // namespace

namespace orvanth::platform {

std::optional<device::DisplayModeRequest> keptDisplayMode() { return keptMode; }

}  // namespace orvanth::platform

// The mode is not switched here: it is kept, and a full-screen window switches to it when it opens. A request the
// display does not offer is refused and leaves the desktop's mode in place.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (mode == nullptr) {
        keptMode.reset();
        return DISP_CHANGE_SUCCESSFUL;
    }
    orvanth::platform::device::DisplayModeRequest request;
    if ((mode->dmFields & DM_PELSWIDTH) != 0) request.width = static_cast<int>(mode->dmPelsWidth);
    if ((mode->dmFields & DM_PELSHEIGHT) != 0) request.height = static_cast<int>(mode->dmPelsHeight);
    if ((mode->dmFields & DM_BITSPERPEL) != 0) request.bitsPerPixel = static_cast<int>(mode->dmBitsPerPel);
    if ((mode->dmFields & DM_DISPLAYFREQUENCY) != 0) request.refreshRate = static_cast<int>(mode->dmDisplayFrequency);
    const std::optional<bool> offered = orvanth::platform::device::offersDisplayMode(request);
    if (!offered) return DISP_CHANGE_FAILED;
    if (!*offered) return DISP_CHANGE_BADMODE;
    keptMode = request;
    return DISP_CHANGE_SUCCESSFUL;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    const orvanth::platform::device::Size screen = orvanth::platform::device::screenSize();
    return index == SM_CXSCREEN ? screen.width : screen.height;
}

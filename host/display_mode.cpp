#include "host/display_mode.h"

#include "demo_facts.h"
#include "platform/win32.h"

namespace orvanth::host {

void switchDisplayMode() {
    DEVMODEA request{};
    request.dmSize = sizeof(DEVMODEA);
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = kDisplayModeWidth;
    request.dmPelsHeight = kDisplayModeHeight;
    ChangeDisplaySettingsA(&request, CDS_FULLSCREEN);
}

}  // namespace orvanth::host

#pragma once
// The display mode the demo runs in.

namespace orvanth::host {

// Asks for 1280 x 720 for the run only (not saved as the user's setting). The result is not examined: when the
// mode is not to be had, the desktop's mode stays and the window takes its size.
void switchDisplayMode();

}  // namespace orvanth::host

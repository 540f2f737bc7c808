#pragma once
// Which of SDL's video drivers are tried, for the demo's window and the tools' windows alike. Left to itself, SDL
// falls back on drivers that show nothing (offscreen, dummy) when no display is reachable, and a window meant to be
// seen would open unseen.
#include <string>

namespace orvanth::platform {

enum class VideoUse {
    Screen,  // a window to be seen: a display server, else the console's own screen
    Hidden,  // a hidden window that only carries a GL context: a display server or nothing
};

// The drivers for `use`, in SDL's hint form ("x11,wayland"), as the environment names the displays: X11 first;
// Wayland only where a compositor is named (WAYLAND_DISPLAY), since probing it with none prints a complaint; and
// for a window to be seen, the console (kmsdrm) last. For a hidden window "" when neither DISPLAY nor
// WAYLAND_DISPLAY names a display: a GL context is then better made without a window at all.
std::string videoDrivers(VideoUse use);

// Hands SDL that choice before its video side starts; SDL_VIDEODRIVER, when set, still wins. False, leaving SDL
// as it was, when there is no driver to try.
bool chooseVideoDrivers(VideoUse use);

}  // namespace orvanth::platform

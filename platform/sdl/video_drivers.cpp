#include "platform/sdl/video_drivers.h"

#include <SDL.h>

namespace orvanth::platform {

std::string videoDrivers(VideoUse use) {
    const bool x11Named = SDL_getenv("DISPLAY") != nullptr;
    const bool waylandNamed = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    if (use == VideoUse::Hidden && !x11Named && !waylandNamed) return "";
    std::string drivers = "x11";
    if (waylandNamed) drivers += ",wayland";
    if (use == VideoUse::Screen) drivers += ",kmsdrm";
    return drivers;
}

bool chooseVideoDrivers(VideoUse use) {
    const std::string drivers = videoDrivers(use);
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

}  // namespace orvanth::platform

// Which SDL video drivers the demo and the tools try, as the environment names the displays.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/video_drivers.h"
#include "tests/support/environment.h"

namespace {

using orvanth::platform::VideoUse;
using orvanth::platform::videoDrivers;

using orvanth::test::ScopedVariable;

TEST(VideoDrivers, OnlyDriversThatReachADisplayAndTheConsoleOnlyForAWindowToBeSeen) {
    struct Case {
        VideoUse use;
        const char* display;
        const char* waylandDisplay;
        const char* drivers;
    };
    const Case cases[] = {
        {VideoUse::Screen, ":0", nullptr, "x11,kmsdrm"},
        {VideoUse::Screen, ":0", "wayland-0", "x11,wayland,kmsdrm"},
        {VideoUse::Screen, nullptr, "wayland-0", "x11,wayland,kmsdrm"},
        {VideoUse::Screen, nullptr, nullptr, "x11,kmsdrm"},  // a console of its own may still show the demo
        {VideoUse::Hidden, ":0", nullptr, "x11"},
        {VideoUse::Hidden, nullptr, "wayland-0", "x11,wayland"},
        {VideoUse::Hidden, nullptr, nullptr, ""},  // no window at all: the offscreen context goes without one
    };
    for (const Case& c : cases) {
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        EXPECT_EQ(videoDrivers(c.use), c.drivers)
            << (c.use == VideoUse::Screen ? "screen" : "hidden") << ", DISPLAY " << (c.display ? c.display : "unset")
            << ", WAYLAND_DISPLAY " << (c.waylandDisplay ? c.waylandDisplay : "unset");
    }
}

}  // namespace

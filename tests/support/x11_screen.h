#pragma once
// Looking at an X display from a test: its windows, a close request to one of them, and its screen's pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanth::test {

struct ScreenWindow {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string title;
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The first mapped top-level window with this exact title; nullopt if there is none.
std::optional<ScreenWindow> findMappedWindow(const std::string& display, const std::string& title);

// The first mapped top-level window whose title starts with `prefix`, with its title as it is now.
std::optional<ScreenWindow> findMappedWindowTitled(const std::string& display, const std::string& prefix);

// Asks the window to close, as a window manager does when its close button is pressed (WM_DELETE_WINDOW).
bool requestWindowClose(const std::string& display, unsigned long window);

// The whole screen, row by row from the top; empty when the display cannot be read.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
Screenshot takeScreenshot(const std::string& display);

}  // namespace orvanth::test

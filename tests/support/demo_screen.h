#pragma once
// The demo as seen on its X display: its window, keys pressed at it, and what its picture shows. Each rule that
// judges a screenshot is written here once, for the native demo and the Windows build under Wine alike.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {

inline constexpr const char* kDemoWindowTitle = "Orvanth I";

// The demo's own window once it is mapped; nothing if the demo ends or `timeout` passes first.
std::optional<ScreenWindow> waitForDemoWindow(const std::string& display, ChildProcess& demo,
                                              std::chrono::seconds timeout);

// Runs xdotool on the display; whether it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments);

// Gives the window the keyboard focus (there is no window manager to do it) and presses the key.
bool pressKeyAt(const std::string& display, const ScreenWindow& window, const std::string& key);

// The intro's title: white letters across the middle of a dark picture. White (every channel above 200) on more
// than 1/200 and less than a third of the screen, nine tenths of it in the band from 38 % to 62 % of the screen's
// height and spread over more than half its width (from the 5th to the 95th hundredth of its pixels, left to
// right); dark (every channel below 60) on more than half of the screen. The scene's highlights and the later
// greetings lie elsewhere or in narrower patches.
testing::AssertionResult showsTheTitle(const Screenshot& shot);
// The sculpture: its red (red above 120 and above twice green and twice blue) on at least 2 % of the screen. No
// other surface of the scene has that colour; the sculpture shows it from about 95 s to 200 s.
testing::AssertionResult showsTheSculpture(const Screenshot& shot);
// The intro without its greetings strip: white on more than 95 % of the screen.
testing::AssertionResult isAllWhite(const Screenshot& shot);

using PictureRule = testing::AssertionResult (*)(const Screenshot& shot);
// Takes screenshots while the demo runs until `rule` accepts one; fails with the rule's account of the last one
// when the demo ends or `timeout` passes first.
testing::AssertionResult waitForPicture(const std::string& display, ChildProcess& demo, PictureRule rule,
                                        std::chrono::seconds timeout);

}  // namespace orvanth::test

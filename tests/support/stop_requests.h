#pragma once
// The ways a program with a window is asked to stop from outside, as a person or the system asks: Escape at its
// window, the window's close request (a window manager's close button), SIGTERM and SIGINT. One list for every
// program that draws a window, so that each test's table of cases names them the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {

enum class StopRequest { Escape, CloseRequest, Sigterm, Sigint };

const char* stopRequestName(StopRequest request);
void PrintTo(StopRequest request, std::ostream* out);

// Sends the request to `program`, whose window on `display` is `window`.
testing::AssertionResult sendStopRequest(StopRequest request, const std::string& display, const ScreenWindow& window,
                                         const ChildProcess& program);

// How long a program is given to end after a stop request in the tests where something it uses (a read that never
// returns) would keep a broken stop waiting for ever: a bound far above the second a stop takes, so that only a
// stop that waits fails it, however loaded the machine.
inline constexpr std::chrono::seconds kStopBound{30};

// Sends the request, then waits at most `bound` for the program itself to end: its main thread's end, which comes
// before the process's own where a thread of it is held in the kernel (see ChildProcess::waitForMainThreadEnd).
// The time from the request to that end is recorded as the test's property "stop_ms", a figure to read, not a
// limit. Nothing when the program still runs after `bound` (or the request could not be sent: a test failure).
std::optional<ProcessEnd> stopAndWaitForTheEnd(StopRequest request, const std::string& display,
                                               const ScreenWindow& window, ChildProcess& program,
                                               std::chrono::milliseconds bound = kStopBound);

// The first mapped window whose title starts with `prefix`, once there is one; nothing if `program` ends or
// `timeout` passes first.
std::optional<ScreenWindow> waitForWindowTitled(const std::string& display, const std::string& prefix,
                                                ChildProcess& program, std::chrono::seconds timeout);

}  // namespace orvanth::test

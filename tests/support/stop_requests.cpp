#include "tests/support/stop_requests.h"

#include <signal.h>

#include <thread>

#include "tests/support/demo_screen.h"

namespace orvanth::test {

using namespace std::chrono_literals;

const char* stopRequestName(StopRequest request) {
    switch (request) {
        case StopRequest::Escape: return "Escape";
        case StopRequest::CloseRequest: return "CloseRequest";
        case StopRequest::Sigterm: return "SIGTERM";
        case StopRequest::Sigint: return "SIGINT";
    }
    return "?";
}

void PrintTo(StopRequest request, std::ostream* out) { *out << stopRequestName(request); }

testing::AssertionResult sendStopRequest(StopRequest request, const std::string& display, const ScreenWindow& window,
                                         const ChildProcess& program) {
    switch (request) {
        case StopRequest::Escape:
            if (pressKeyAt(display, window, "Escape")) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "xdotool could not press Escape at the window";
        case StopRequest::CloseRequest:
            if (requestWindowClose(display, window.id)) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the close request could not be sent";
        case StopRequest::Sigterm: program.sendSignal(SIGTERM); return testing::AssertionSuccess();
        case StopRequest::Sigint: program.sendSignal(SIGINT); return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no such request";
}

std::optional<ProcessEnd> stopAndWaitForTheEnd(StopRequest request, const std::string& display,
                                               const ScreenWindow& window, ChildProcess& program,
                                               std::chrono::milliseconds bound) {
    const auto sent = std::chrono::steady_clock::now();
    const testing::AssertionResult delivered = sendStopRequest(request, display, window, program);
    EXPECT_TRUE(delivered);
    if (!delivered) return std::nullopt;
    const std::optional<ProcessEnd> end = program.waitForMainThreadEnd(bound);
    if (end) {
        const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        testing::Test::RecordProperty("stop_ms", std::to_string(taken.count()));
    }
    return end;
}

std::optional<ScreenWindow> waitForWindowTitled(const std::string& display, const std::string& prefix,
                                                ChildProcess& program, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !program.waitForEnd(0ms)) {
        if (auto window = findMappedWindowTitled(display, prefix)) return window;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

}  // namespace orvanth::test

#include "tests/support/demo_screen.h"

#include <algorithm>
#include <thread>

namespace orvanth::test {

using namespace std::chrono_literals;

namespace {

struct Shares {
    double white = 0;
    double dark = 0;
    double red = 0;
    double whiteInTheBand = 0;  // the share of the white in the title's band
    double whiteSpread = 0;     // the share of the width the white is spread over
};

Shares sharesOf(const Screenshot& shot) {
    Shares shares;
    if (shot.pixels.empty()) return shares;
    const auto share = [&](auto test) {
        return static_cast<double>(std::count_if(shot.pixels.begin(), shot.pixels.end(), test)) /
               static_cast<double>(shot.pixels.size());
    };
    shares.white = share([](const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    shares.dark = share([](const Rgb& p) { return p.r < 60 && p.g < 60 && p.b < 60; });
    shares.red = share([](const Rgb& p) { return p.r > 120 && p.r > 2 * p.g && p.r > 2 * p.b; });

    std::vector<int> whiteColumns;
    long inTheBand = 0;
    for (int y = 0; y < shot.height; ++y) {
        const bool band = y >= 0.38 * shot.height && y < 0.62 * shot.height;
        for (int x = 0; x < shot.width; ++x) {
            const Rgb p = shot.at(x, y);
            if (p.r <= 200 || p.g <= 200 || p.b <= 200) continue;
            whiteColumns.push_back(x);
            if (band) ++inTheBand;
        }
    }
    if (!whiteColumns.empty()) {
        std::sort(whiteColumns.begin(), whiteColumns.end());
        const auto hundredth = [&](double q) {
            return whiteColumns[static_cast<std::size_t>(q * static_cast<double>(whiteColumns.size() - 1))];
        };
        shares.whiteInTheBand = static_cast<double>(inTheBand) / static_cast<double>(whiteColumns.size());
        shares.whiteSpread = static_cast<double>(hundredth(0.95) - hundredth(0.05)) / shot.width;
    }
    return shares;
}

testing::AssertionResult verdict(bool holds, const Screenshot& shot) {
    if (shot.pixels.empty()) return testing::AssertionFailure() << "no screenshot";
    const Shares shares = sharesOf(shot);
    return (holds ? testing::AssertionSuccess() : testing::AssertionFailure())
           << shot.width << " x " << shot.height << " pixels, white " << shares.white << " (" << shares.whiteInTheBand
           << " of it in the title's band, spread over " << shares.whiteSpread << " of the width), dark "
           << shares.dark << ", the sculpture's red " << shares.red;
}

}  // namespace

std::optional<ScreenWindow> waitForDemoWindow(const std::string& display, ChildProcess& demo,
                                              std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto window = findMappedWindow(display, kDemoWindowTitle)) return window;
        if (demo.waitForEnd(0ms)) return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runAndCapture(command, {{"DISPLAY", display}}).has_value();
}

bool pressKeyAt(const std::string& display, const ScreenWindow& window, const std::string& key) {
    return xdotool(display, {"windowfocus", "--sync", std::to_string(window.id), "key", key});
}

testing::AssertionResult showsTheTitle(const Screenshot& shot) {
    const Shares shares = sharesOf(shot);
    return verdict(shares.white > 1.0 / 200 && shares.white < 1.0 / 3 && shares.whiteInTheBand >= 0.9 &&
                       shares.whiteSpread > 0.5 && shares.dark > 0.5,
                   shot);
}

testing::AssertionResult showsTheSculpture(const Screenshot& shot) {
    return verdict(sharesOf(shot).red >= 0.02, shot);
}

testing::AssertionResult isAllWhite(const Screenshot& shot) { return verdict(sharesOf(shot).white > 0.95, shot); }

testing::AssertionResult waitForPicture(const std::string& display, ChildProcess& demo, PictureRule rule,
                                        std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    testing::AssertionResult judged = testing::AssertionFailure() << "no screenshot";
    for (;;) {
        // A screenshot counts only when the demo was still running as it began.
        if (demo.waitForEnd(0ms)) {
            return testing::AssertionFailure() << "the demo ended; the last screenshot: " << judged.message();
        }
        judged = rule(takeScreenshot(display));
        if (judged) return judged;
        if (std::chrono::steady_clock::now() >= deadline) {
            return testing::AssertionFailure() << "after " << timeout.count() << " s, the last screenshot: "
                                               << judged.message();
        }
        std::this_thread::sleep_for(250ms);
    }
}

}  // namespace orvanth::test

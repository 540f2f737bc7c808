#pragma once
// The progress line on stderr while a span is rendered: frames done and total, frames a second, time left.
#include <chrono>
#include <cstdint>
#include <string>

namespace orvanth::capture {

// "frame 12/100 (12%)  3.4 fps  1:02 left"; the rate and the time left once a frame is done.
std::string formatProgress(std::int64_t done, std::int64_t total, double elapsedSeconds);

// "0:07", "12:05", "1:02:03"; whole seconds, rounded up so the last second is not shown as 0:00.
std::string formatDuration(double seconds);

// On a terminal the line is redrawn in place, at most a few times a second; elsewhere (a log) a line is added
// every few seconds. Silent when `quiet`.
class ProgressLine {
public:
    ProgressLine(std::int64_t total, bool quiet);
    void update(std::int64_t done);
    void finish();  // ends the line on a terminal

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t total_;
    bool quiet_;
    bool terminal_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

}  // namespace orvanth::capture

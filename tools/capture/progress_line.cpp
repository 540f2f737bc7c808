/*
 * Reports on stderr how far a render has come. Each update that is due passes the time since
 * construction to the formatter, which derives the rate and the time left from it, so setup done
 * after construction lowers the rate shown. Call finish after the last update.
 */
#include "tools/capture/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace orvanth::capture {

std::string formatDuration(double seconds) {
    // Negative and NaN input becomes 0; 61.2 rounds up to 62 and gives 1:02.
    const auto whole = static_cast<long long>(std::ceil(seconds > 0.0 ? seconds : 0.0));
    char text[40];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string formatProgress(std::int64_t done, std::int64_t total, double elapsedSeconds) {
    char text[160];
    // An empty span counts as complete, which also avoids dividing by zero. The division
    // truncates, so 199 of 200 gives 99%.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    int length = std::snprintf(text, sizeof text, "frame %lld/%lld (%d%%)", static_cast<long long>(done),
                               static_cast<long long>(total), percent);
    if (done > 0 && elapsedSeconds > 0.0) {
        const double fps = static_cast<double>(done) / elapsedSeconds;
        // With 12 of 100 done in 4 seconds the rate is 3 and 88 / 3 gives 0:30 left.
        const double left = static_cast<double>(total - done) / fps;
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "  %.*f fps  %s left",
                      fps < 10.0 ? 2 : 1, fps, formatDuration(left).c_str());
    }
    return text;
}

ProgressLine::ProgressLine(std::int64_t total, bool quiet)
    : total_(total), quiet_(quiet), terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::update(std::int64_t done) {
    if (quiet_) return;
    const Clock::time_point now = Clock::now();
    const auto interval = terminal_ ? std::chrono::milliseconds(250) : std::chrono::milliseconds(5000);
    // The first call and the final frame get past the throttle, so even a short run shows its end.
    if (drawn_ && now - lastDrawn_ < interval && done < total_) return;
    lastDrawn_ = now;
    drawn_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const std::string line = formatProgress(done, total_, elapsed);
    if (terminal_) {
        // The trailing escape erases what a longer earlier line left behind.
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
}

void ProgressLine::finish() {
    if (!quiet_ && terminal_ && drawn_) std::fputc('\n', stderr);
    // A repeated finish then adds no second newline.
    drawn_ = false;
}

}  // namespace orvanth::capture

/*
 * Places the bench's frames in time and sums up its timings as least, median and mean.
 */
#include "tools/capture/bench_times.h"

#include <algorithm>
#include <numeric>

namespace orvanth::capture {

std::vector<float> benchTimes(const CaptureOptions& options) {
    std::vector<float> times;
    const double from = options.schedule.from;
    const double part = (options.schedule.to - from) / options.benchFrames;
    for (int i = 0; i < options.benchFrames; ++i) {
        // The half lands each time mid-part: 4 frames over 0 to 8 s fall at 1, 3, 5 and 7.
        times.push_back(static_cast<float>(options.benchAtOneTime ? options.at : from + (i + 0.5) * part));
    }
    return times;
}

Spread spreadOf(std::vector<double> sample) {
    std::sort(sample.begin(), sample.end());
    const std::size_t n = sample.size();
    // An even count has no middle sample, so 1, 2, 4, 9 gives 3.
    const double median = n % 2 == 1 ? sample[n / 2] : (sample[n / 2 - 1] + sample[n / 2]) / 2.0;
    return {sample.front(), median, std::accumulate(sample.begin(), sample.end(), 0.0) / static_cast<double>(n)};
}

}  // namespace orvanth::capture

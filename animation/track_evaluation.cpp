// Clamped piecewise-linear evaluation of one track. No state: every call scans from row 0.
#include "animation/parameter_tracks.h"

namespace orvanth {

namespace {

TrackValue copyRow(const float* row, int componentCount) {
    TrackValue value{};
    for (int k = 0; k < componentCount; ++k) value.values[k] = row[1 + k];
    return value;
}

}  // namespace

TrackValue EvaluateTrack(const ParameterTrack& track, float t) {
    const int n = track.componentCount;
    const int stride = n + 1;
    const float* first = track.keys;
    const float* last = track.keys + (track.keyCount - 1) * stride;

    // Written as "not after the first key" so that a NaN time also lands here and the scan below always finds
    // its segment.
    if (!(t > first[0])) return copyRow(first, n);
    if (t >= last[0]) return copyRow(last, n);

    // first[0] < t < last[0]: the first row whose successor lies after t starts a segment of non-zero length,
    // so rows of equal time are never interpolated between.
    const float* a = first;
    while (!(t < a[stride])) a += stride;
    const float* b = a + stride;

    const float f = (t - a[0]) / (b[0] - a[0]);
    TrackValue value{};
    for (int k = 1; k <= n; ++k) {
        // Difference, then product, then sum, each rounded to single precision (the build keeps them unfused).
        const float difference = b[k] - a[k];
        const float scaled = difference * f;
        value.values[k - 1] = scaled + a[k];
    }
    return value;
}

}  // namespace orvanth

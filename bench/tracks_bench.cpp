// One frame's parameter work on the CPU: four passes, each evaluating all 21 tracks at its own time. Frames are
// taken at times spread over the whole script so that both short and long scans are measured.
#include <benchmark/benchmark.h>

#include <vector>

#include "animation/parameter_tracks.h"

namespace {

constexpr int kPassesPerFrame = 4;

std::vector<float> frameTimes() {
    std::vector<float> times;
    for (int frame = 0; frame < 290 * 60; frame += 7) times.push_back(static_cast<float>(frame) / 60.0f);
    return times;
}

void BM_FrameOfTrackEvaluations(benchmark::State& state) {
    const std::vector<float> times = frameTimes();
    std::size_t next = 0;
    for (auto _ : state) {
        const float t = times[next];
        next = next + 1 == times.size() ? 0 : next + 1;
        for (int pass = 0; pass < kPassesPerFrame; ++pass) {
            const float passTime = t + 0.0005f * static_cast<float>(pass);
            for (const orvanth::ParameterTrack& track : orvanth::kParameterTracks) {
                orvanth::TrackValue value = orvanth::EvaluateTrack(track, passTime);
                benchmark::DoNotOptimize(value);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerFrame * orvanth::kTrackCount);
}
BENCHMARK(BM_FrameOfTrackEvaluations);

// The worst case for the scan: a time just before the longest table's last key.
void BM_LongestScan(benchmark::State& state) {
    const orvanth::ParameterTrack* longest = &orvanth::kParameterTracks[0];
    for (const orvanth::ParameterTrack& track : orvanth::kParameterTracks) {
        if (track.keyCount > longest->keyCount) longest = &track;
    }
    const float t = longest->keys[(longest->keyCount - 1) * (longest->componentCount + 1)] - 0.001f;
    for (auto _ : state) {
        orvanth::TrackValue value = orvanth::EvaluateTrack(*longest, t);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongestScan);

}  // namespace

BENCHMARK_MAIN();

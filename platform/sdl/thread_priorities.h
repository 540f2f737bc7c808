#pragma once
// Which threads of the process the GL driver and the sound started, and the scheduling each kind gets (see
// thread_priorities.cpp for why). Called on the thread that opens windows and audio devices.
#include <cstdint>
#include <vector>

namespace orvanth::platform::sdl {

// The time slice the sound's threads ask for where they cannot be real-time; the kernel takes 0.1 to 100 ms.
inline constexpr std::uint64_t kSoundSliceNanoseconds = 500'000;
// How far the render workers step down then: enough for the sound's threads to win a core when they wake, little
// enough that the picture keeps most of its share beside other busy programs.
inline constexpr int kRenderNiceStep = 5;

// The kernel's sched_attr in its first layout (the C library declares neither it nor its calls).
struct SchedAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

// A thread's scheduling as the kernel has it; false where it cannot be read.
bool readSchedAttributes(int thread, SchedAttributes& attributes);

// The kernel's ids of the process's threads now, in ascending order; empty where they cannot be listed.
std::vector<int> processThreads();

// The threads of the process now that are not in `before` (an earlier processThreads()).
std::vector<int> threadsStartedSince(const std::vector<int>& before);

// The threads a GL driver started: they step down in niceness once some sound could not be made real-time.
void noteRenderWorkers(const std::vector<int>& threads);

// The threads an audio device's open started: real-time (FIFO, below a sound server's own threads) where the
// process may; where it may not, a short time slice for them, and the render workers step down. Real-time threads
// keep their class, and a thread that refuses is left as it is.
void favourSoundThreads(const std::vector<int>& threads);

}  // namespace orvanth::platform::sdl

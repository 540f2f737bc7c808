#pragma once
// Which threads of the process the GL driver and the sound started, and the scheduling each kind gets (see
// thread_priorities.cpp for why). Called on the thread that opens windows and audio devices.
#include <vector>

namespace orvanth::platform::sdl {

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

// Scheduling for the sound's threads beside a renderer that keeps every core busy.
//
// A software renderer (Mesa's llvmpipe, where there is no GPU) starts a worker per core with the GL driver, and at
// full size they are all busy all the time. A sound server that runs its graph in short cycles (256 frames, 5.8 ms,
// on desktops set for low latency) needs the client's buffer within each cycle. SDL's PipeWire driver starts
// PipeWire data threads with the stream, and PipeWire raises one of them to real time, one that sits idle: the one
// that wakes every cycle and fills the buffer stays an ordinary thread, which, woken among the renderer's workers,
// waited up to 10 ms for a core, and the sink played a cycle of silence.
//
// So the threads that appear while an audio device opens become real-time threads, at a priority below the sound
// server's own, where the process may (RLIMIT_RTPRIO, or the privilege to); all they do is fill a buffer and wait.
// Where it may not, they ask for a short time slice (from Linux 6.12 a waking thread with a short slice takes the
// core at once; older kernels ignore it), and the threads that appeared while the GL driver loaded step down a
// little in niceness, which costs the picture nothing while nothing else runs. Neither of these needs privilege.
#include "platform/sdl/thread_priorities.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>

namespace orvanth::platform::sdl {
namespace {

// Below the sound server's own real-time threads (PipeWire's run in the 80s), above every ordinary thread.
constexpr int kSoundRealTimePriority = 10;
constexpr std::uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK: a child starts as an ordinary thread

bool writeAttributes(int thread, SchedAttributes attributes) {
    attributes.size = sizeof attributes;
    return syscall(SYS_sched_setattr, thread, &attributes, 0) == 0;
}

bool makeRealTime(int thread, const SchedAttributes& ordinary) {
    rlimit limit{};
    int priority = kSoundRealTimePriority;
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0 && limit.rlim_cur < static_cast<rlim_t>(priority))
        priority = static_cast<int>(limit.rlim_cur);
    SchedAttributes realTime = ordinary;
    realTime.policy = SCHED_FIFO;
    realTime.flags = kResetOnFork;
    realTime.priority = static_cast<std::uint32_t>(priority);
    realTime.nice = 0;
    realTime.runtime = 0;
    return writeAttributes(thread, realTime);
}

void stepDown(int thread) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(nice + kRenderNiceStep, 19));
}

std::mutex guard;
std::vector<int> renderWorkers;
bool soundNeedsRoom = false;  // some sound's threads could not be made real-time

}  // namespace

bool readSchedAttributes(int thread, SchedAttributes& attributes) {
    attributes = {};
    return syscall(SYS_sched_getattr, thread, &attributes, sizeof attributes, 0) == 0;
}

std::vector<int> processThreads() {
    std::vector<int> threads;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/task", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        char* last = nullptr;
        const long id = std::strtol(name.c_str(), &last, 10);
        if (last != name.c_str() && *last == '\0' && id > 0) threads.push_back(static_cast<int>(id));
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::vector<int> threadsStartedSince(const std::vector<int>& before) {
    std::vector<int> started;
    const std::vector<int> now = processThreads();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(started));
    return started;
}

void noteRenderWorkers(const std::vector<int>& threads) {
    const std::lock_guard lock(guard);
    renderWorkers.insert(renderWorkers.end(), threads.begin(), threads.end());
    if (soundNeedsRoom)
        for (const int thread : threads) stepDown(thread);
}

void favourSoundThreads(const std::vector<int>& threads) {
    const std::lock_guard lock(guard);
    bool refused = false;
    for (const int thread : threads) {
        SchedAttributes attributes;
        if (!readSchedAttributes(thread, attributes) || attributes.policy != SCHED_OTHER) continue;
        if (makeRealTime(thread, attributes)) continue;
        refused = true;
        attributes.runtime = kSoundSliceNanoseconds;
        writeAttributes(thread, attributes);
    }
    if (!refused || soundNeedsRoom) return;
    soundNeedsRoom = true;
    for (const int thread : renderWorkers) stepDown(thread);
}

}  // namespace orvanth::platform::sdl

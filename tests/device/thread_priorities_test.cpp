// The SDL backend's scheduling for the sound beside a renderer that keeps every core busy: the threads that appear
// while an audio device opens become real-time where the process may; where it may not (the test drops its own
// privilege), they take a short time slice and the threads that appeared while the GL driver loaded step down in
// niceness. The thread that opens them, real-time threads and a thread's own niceness are left as they were. Read
// back from the kernel (getpriority, sched_getattr).
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/sdl/thread_priorities.h"

namespace orvanth::platform::sdl {
namespace {

// A policy that is none of the kernel's where the thread cannot be read.
SchedAttributes attributesOf(int thread) {
    SchedAttributes attributes{};
    if (!readSchedAttributes(thread, attributes)) attributes.policy = ~0u;
    return attributes;
}

// Out of the niceness range where the thread cannot be read.
int niceOf(int thread) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? nice : 100;
}

int thisThread() { return static_cast<int>(syscall(SYS_gettid)); }

// A thread that waits until the test lets it go; `setUp` runs on it first (to give it a niceness or a class).
class ParkedThread {
public:
    explicit ParkedThread(std::function<bool()> setUp = [] { return true; }) {
        std::promise<std::pair<int, bool>> started;
        auto id = started.get_future();
        thread_ = std::thread([this, setUp, &started] {
            const bool ready = setUp();
            started.set_value({thisThread(), ready});
            release_.get_future().wait();
        });
        std::tie(id_, ready_) = id.get();
    }
    ~ParkedThread() {
        release_.set_value();
        thread_.join();
    }
    int id() const { return id_; }
    bool ready() const { return ready_; }

private:
    std::promise<void> release_;
    std::thread thread_;
    int id_ = 0;
    bool ready_ = false;
};

// Whether the kernel keeps a time slice asked for by a time-shared thread (from Linux 6.12); older ones ignore it.
bool kernelTakesSlices() {
    ParkedThread probe;
    SchedAttributes attributes = attributesOf(probe.id());
    attributes.size = sizeof attributes;
    attributes.runtime = kSoundSliceNanoseconds;
    return syscall(SYS_sched_setattr, probe.id(), &attributes, 0) == 0 && attributesOf(probe.id()).runtime == kSoundSliceNanoseconds;
}

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

TEST(ThreadPriorities, TheThreadsStartedSinceASnapshotAreExactlyTheNewOnes) {
    ParkedThread older;
    const std::vector<int> before = processThreads();
    EXPECT_TRUE(std::binary_search(before.begin(), before.end(), thisThread()));
    EXPECT_TRUE(std::binary_search(before.begin(), before.end(), older.id()));
    ParkedThread first, second;
    std::vector<int> expected{first.id(), second.id()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(threadsStartedSince(before), expected);
}

// Takes CAP_SYS_NICE out of the calling thread's effective set: its scheduling calls are then an ordinary user's
// (the kernel checks the calling thread's own capabilities).
bool dropNicePrivilege() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

// Whether the calling thread may make a thread real-time.
bool mayMakeRealTime() {
    ParkedThread probe;
    const sched_param priority{.sched_priority = 1};
    return sched_setscheduler(probe.id(), SCHED_FIFO, &priority) == 0;
}

// The scheduling rule is the process's own (once some sound could not be made real-time, the render workers step
// down for good), so each case runs in a process of its own.
class SoundThreads : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Where RLIMIT_RTPRIO lets any thread of the process make real-time threads, no sound is ever refused.
bool realTimeForAnyone() {
    rlimit limit{};
    return getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0;
}

int becomeRealTimeBelowTheServerAndTheRenderWorkersKeepTheirNiceness() {
    ParkedThread worker;
    ParkedThread sound([] { return setpriority(PRIO_PROCESS, 0, 3) == 0; });
    noteRenderWorkers({worker.id()});
    favourSoundThreads({sound.id()});
    const SchedAttributes after = attributesOf(sound.id());
    const bool ok = after.policy == SCHED_FIFO && after.priority >= 1 && after.priority <= 10 &&
                    (after.flags & 0x01) != 0 && niceOf(worker.id()) == 0;
    return ok ? 0 : 1;
}

TEST_F(SoundThreads, BecomeRealTimeBelowTheServerAndTheRenderWorkersKeepTheirNiceness) {
    if (!mayMakeRealTime()) GTEST_SKIP() << "this process may not make real-time threads";
    EXPECT_EXIT(std::exit(becomeRealTimeBelowTheServerAndTheRenderWorkersKeepTheirNiceness()), testing::ExitedWithCode(0), "");
}

int refusedRealTimeTakeAShortSliceAndTheRenderWorkersStepDown() {
    if (!dropNicePrivilege() || mayMakeRealTime()) return 2;
    const bool slices = kernelTakesSlices();
    struct Worker {
        int niceBefore;
        int niceAfter;
    };
    const Worker table[] = {{0, kRenderNiceStep}, {3, 3 + kRenderNiceStep}, {17, 19}, {19, 19}};
    std::vector<std::unique_ptr<ParkedThread>> workers;
    for (const Worker& w : table)
        workers.push_back(std::make_unique<ParkedThread>([&] { return setpriority(PRIO_PROCESS, 0, w.niceBefore) == 0; }));
    std::vector<int> ids;
    for (const auto& worker : workers) ids.push_back(worker->id());
    noteRenderWorkers(ids);
    ParkedThread sound([] { return setpriority(PRIO_PROCESS, 0, 3) == 0; });
    const int ownNice = niceOf(thisThread());
    favourSoundThreads({sound.id()});
    bool ok = true;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        if (niceOf(workers[i]->id()) != table[i].niceAfter) {
            std::fprintf(stderr, "worker %zu: nice %d, not %d\n", i, niceOf(workers[i]->id()), table[i].niceAfter);
            ok = false;
        }
    }
    const SchedAttributes after = attributesOf(sound.id());
    if (after.policy != SCHED_OTHER || niceOf(sound.id()) != 3 || (slices && after.runtime != kSoundSliceNanoseconds)) {
        std::fprintf(stderr, "sound thread: policy %u, nice %d, slice %llu\n", after.policy, niceOf(sound.id()),
                     static_cast<unsigned long long>(after.runtime));
        ok = false;
    }
    // A worker the GL driver starts later steps down at once; the thread that opened the devices does not.
    ParkedThread later;
    noteRenderWorkers({later.id()});
    if (niceOf(later.id()) != kRenderNiceStep || niceOf(thisThread()) != ownNice) {
        std::fprintf(stderr, "a later worker: nice %d; the opening thread: %d\n", niceOf(later.id()),
                     niceOf(thisThread()));
        ok = false;
    }
    return ok ? 0 : 1;
}

TEST_F(SoundThreads, RefusedRealTimeTakeAShortSliceAndTheRenderWorkersStepDown) {
    if (realTimeForAnyone()) GTEST_SKIP() << "RLIMIT_RTPRIO lets this process make real-time threads";
    EXPECT_EXIT(std::exit(refusedRealTimeTakeAShortSliceAndTheRenderWorkersStepDown()), testing::ExitedWithCode(0), "");
}

int aRealTimeOneKeepsItsClassAndPriority() {
    ParkedThread realTime([] {
        const sched_param priority{.sched_priority = 30};
        return pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    });
    if (!realTime.ready()) return 2;
    favourSoundThreads({realTime.id()});
    const SchedAttributes after = attributesOf(realTime.id());
    return after.policy == SCHED_FIFO && after.priority == 30 ? 0 : 1;
}

TEST_F(SoundThreads, ARealTimeOneKeepsItsClassAndPriority) {
    if (!mayMakeRealTime()) GTEST_SKIP() << "this process may not make real-time threads";
    EXPECT_EXIT(std::exit(aRealTimeOneKeepsItsClassAndPriority()), testing::ExitedWithCode(0), "");
}

// Through the device layer, in a process of its own: the dummy driver's device thread, started by the open, is
// favoured; the opening thread is not.
int theOnesTheAudioOpenStartsAreFavoured() {
    if (setenv("SDL_AUDIODRIVER", "dummy", 1) != 0) return 2;
    const bool slices = kernelTakesSlices();
    const std::vector<int> before = processThreads();
    const SchedAttributes own = attributesOf(thisThread());
    std::string error;
    const device::AudioFormat format;
    device::OwnedAudioStream stream(device::openAudioStream(
        format,
        [](void*, std::span<std::byte> samples) { std::fill(samples.begin(), samples.end(), std::byte{0}); },
        nullptr, error));
    if (stream == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    const std::vector<int> started = threadsStartedSince(before);
    bool ok = !started.empty();
    for (const int thread : started) {
        const SchedAttributes a = attributesOf(thread);
        const bool favoured = a.policy == SCHED_FIFO || (a.policy == SCHED_OTHER && (!slices || a.runtime == kSoundSliceNanoseconds));
        if (!favoured) std::fprintf(stderr, "thread %d: policy %u slice %llu\n", thread, a.policy,
                                    static_cast<unsigned long long>(a.runtime));
        ok = ok && favoured;
    }
    const SchedAttributes ownAfter = attributesOf(thisThread());
    ok = ok && ownAfter.policy == own.policy && ownAfter.runtime == own.runtime;
    return ok ? 0 : 1;
}

TEST_F(SoundThreads, TheOnesTheAudioOpenStartsAreFavoured) {
    EXPECT_EXIT(std::exit(theOnesTheAudioOpenStartsAreFavoured()), testing::ExitedWithCode(0), "");
}

// Through the device layer: the threads the GL driver starts while the first GL window opens are the ones noted as
// render workers: once a sound is refused real time, they step down.
int theOnesTheGlWindowStartsAreTheRenderWorkers() {
    if (!dropNicePrivilege() || mayMakeRealTime()) return 2;
    const std::vector<int> before = processThreads();
    const int ownNice = niceOf(thisThread());
    device::WindowDescription description;
    description.mode = device::WindowMode::Hidden;
    description.width = 64;
    description.height = 64;
    std::string error;
    device::OwnedWindow window(device::openWindow(description, error));
    if (window == nullptr) return 3;
    device::OwnedContext context(device::createContext(window.get(), error));
    if (context == nullptr) return 3;
    const std::vector<int> started = threadsStartedSince(before);
    ParkedThread sound;
    favourSoundThreads({sound.id()});
    bool ok = true;
    for (const int thread : started) {
        // A driver's thread may have chosen a lower class or niceness of its own (a disk cache's writer).
        if (attributesOf(thread).policy == SCHED_OTHER && niceOf(thread) < ownNice + kRenderNiceStep) {
            std::fprintf(stderr, "thread %d: nice %d\n", thread, niceOf(thread));
            ok = false;
        }
    }
    return ok && niceOf(thisThread()) == ownNice ? 0 : 1;
}

TEST_F(SoundThreads, TheOnesTheGlWindowStartsAreTheRenderWorkers) {
    if (!displayNamed()) GTEST_SKIP() << "without a display a hidden window is surfaceless, and plays with no sound";
    if (realTimeForAnyone()) GTEST_SKIP() << "RLIMIT_RTPRIO lets this process make real-time threads";
    EXPECT_EXIT(std::exit(theOnesTheGlWindowStartsAreTheRenderWorkers()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvanth::platform::sdl

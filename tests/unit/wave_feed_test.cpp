// The sound path when the machine does not behave: a read that never returns holds nothing up, a slow read leaves
// silence where its samples were due but never shifts what follows, and a device that stops asking for sound still
// ends it when the sound would have ended. The device here is the test, calling the feed as a device callback would,
// on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_reader.h"
#include "audio/wave_stream.h"
#include "platform/wave_feed.h"
#include "tests/support/memory_source.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

// Where reads past the header wait until the test lets them through.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;   // reads still to be let through
    int held = 0;     // reads waiting now
    bool open = false;

    void pass() {
        std::unique_lock lock(mutex);
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return open || passes > 0; });
        if (!open) --passes;
        --held;
        changed.notify_all();
    }
    void letThrough(int reads) {
        const std::lock_guard lock(mutex);
        passes += reads;
        changed.notify_all();
    }
    void openForGood() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Until a read is held (after the ones let through have gone): the reading thread is inside a read.
    void waitUntilAReadIsHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held > 0 && passes == 0; });
    }
};

// A file in memory whose bytes past `freeBytes` (the header) are only handed out through the gate.
class GatedSource : public MemorySource {
public:
    GatedSource(std::string bytes, std::size_t freeBytes, std::shared_ptr<Gate> gate)
        : MemorySource(std::move(bytes)), freeBytes_(freeBytes), gate_(std::move(gate)) {}

protected:
    std::streamsize xsgetn(char* into, std::streamsize wanted) override {
        if (position() >= freeBytes_) gate_->pass();
        return take(into, wanted);
    }

private:
    std::size_t freeBytes_;
    std::shared_ptr<Gate> gate_;
};

struct GatedStream : std::istream {
    GatedStream(std::string bytes, std::size_t freeBytes, std::shared_ptr<Gate> gate)
        : std::istream(nullptr), source(std::move(bytes), freeBytes, std::move(gate)) {
        rdbuf(&source);
    }
    GatedSource source;
};

const WaveLayout kLayout;  // 44.1 kHz, 16-bit stereo: the feed's buffers are 2048 frames
constexpr std::size_t kFrameBytes = 4;

audio::WaveReader gatedReader(const std::string& samples, const std::shared_ptr<Gate>& gate) {
    const std::string file = waveFileBytes(kLayout, samples);
    return audio::WaveReader(std::make_unique<GatedStream>(file, 44, gate), file.size());
}

// The feed pulled as a device would, one 2048-frame buffer at a time, each 46 ms on the test's clock.
struct Device {
    explicit Device(platform::WaveFeed& fed, std::uint64_t startMilliseconds = 0)
        : feed(fed), milliseconds(startMilliseconds) {}
    platform::WaveFeed& feed;
    std::uint64_t milliseconds;
    std::string played;  // everything handed over, from device time 0

    std::string pull(int buffers = 1) {
        std::string got;
        for (int i = 0; i < buffers; ++i) {
            std::string buffer(2048 * kFrameBytes, '\x7F');
            platform::fillDeviceBuffer(feed, std::as_writable_bytes(std::span(buffer.data(), buffer.size())), milliseconds);
            milliseconds += 46;
            got += buffer;
        }
        played += got;
        return got;
    }
};

bool silent(const std::string& bytes) { return bytes.find_first_not_of('\0') == std::string::npos; }

// Runs `work` on a thread of its own and says whether it came back (a hang guard, not a measure of time); one that
// does not is left behind, and the test has failed.
template <typename Work>
bool returns(Work work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work]() mutable {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(30s) == std::future_status::ready;
}

TEST(StalledRead, NeitherTheOpenNorTheDeviceNorTheEndWaitsForIt) {
    const auto gate = std::make_shared<Gate>();  // never let through while the test looks
    const std::string samples = numberedFrames(44100);
    std::unique_ptr<platform::WaveFeed> feed;
    // The open waits a little for the first samples and then gives up on them.
    ASSERT_TRUE(returns([&] { feed = platform::startWaveFeed(gatedReader(samples, gate), true); }));
    gate->waitUntilAReadIsHeld();
    platform::playWaveFeed(*feed, 0);
    Device device(*feed);
    std::string heard;
    ASSERT_TRUE(returns([&] { heard = device.pull(4); }));
    EXPECT_TRUE(silent(heard)) << "what has not been read is silence";
    // The device's clock goes on: the sound ends by it, though nothing was ever read.
    ASSERT_TRUE(returns([&] { device.pull(30); }));
    EXPECT_TRUE(feed->finished);
    // Closing does not wait for the read either.
    ASSERT_TRUE(returns([&] { feed.reset(); }));
    gate->openForGood();  // the abandoned read returns, and its thread ends on its own
}

TEST(StalledRead, AStreamGoesWhileItsReadNeverReturns) {
    const auto gate = std::make_shared<Gate>();
    auto stream = std::make_unique<audio::WaveStream>(gatedReader(numberedFrames(44100), gate), 64 * 1024);
    gate->waitUntilAReadIsHeld();
    EXPECT_FALSE(stream->waitFor(4096, 0ms));
    std::string out(4096, '\x55');
    EXPECT_EQ(stream->take(std::as_writable_bytes(std::span(out.data(), out.size()))), 0u);
    EXPECT_EQ(out, std::string(4096, '\x55')) << "a take writes only what it has";
    EXPECT_EQ(stream->nextFrame(), 1024u) << "and moves on all the same";
    ASSERT_TRUE(returns([&] { stream.reset(); }));
    gate->openForGood();
}

// Reads that come late: silence where their samples were due, then each sample at its own place, never later.
TEST(SlowRead, TheDeviceGetsSilenceThenTheSamplesAtTheirOwnPositions) {
    const auto gate = std::make_shared<Gate>();
    const std::size_t frames = 3 * 44100;
    const std::string samples = numberedFrames(frames);
    std::unique_ptr<platform::WaveFeed> feed = platform::startWaveFeed(gatedReader(samples, gate), true);
    gate->waitUntilAReadIsHeld();  // the first read, of frames 0 on
    platform::playWaveFeed(*feed, 0);
    Device device(*feed);

    EXPECT_TRUE(silent(device.pull(4))) << "frames 0 to 8191, due before any read came in";
    gate->letThrough(1);  // the first read comes in, too late for all it holds
    gate->waitUntilAReadIsHeld();
    EXPECT_TRUE(silent(device.pull(2))) << "what came late is not played late";
    gate->letThrough(1);  // this one comes in time for the frames still ahead of the device
    gate->waitUntilAReadIsHeld();
    const std::size_t at = device.played.size();
    const std::string next = device.pull();
    EXPECT_EQ(next, samples.substr(at, next.size())) << "a read in time is heard at its own frames";

    gate->openForGood();  // from here on each buffer is waited for, as by a device that is never early
    while (!feed->finished) {
        ASSERT_TRUE(feed->stream->waitFor(2048 * kFrameBytes, audio::kWaitAsLongAsItTakes));
        device.pull();
    }
    const std::string& played = device.played;
    ASSERT_GE(played.size(), samples.size());
    std::size_t heard = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::string got = played.substr(frame * kFrameBytes, kFrameBytes);
        if (silent(got)) continue;
        ++heard;
        if (got != samples.substr(frame * kFrameBytes, kFrameBytes)) {
            ADD_FAILURE() << "device frame " << frame << " plays another frame of the sound";
            break;
        }
    }
    EXPECT_GT(heard, frames / 2) << "once the reads keep up, the sound is heard";
    EXPECT_TRUE(silent(played.substr(samples.size()))) << "and nothing after its end";
}

// The end of the sound by the device's own pulls, and by the clock alone where the device stopped asking.
TEST(LostDevice, TheEndComesWhenTheSoundWouldHaveEnded) {
    struct Case {
        const char* name;
        int buffersPulled;  // before the device stops asking for sound
    };
    const std::size_t frames = 44100;  // one second
    for (const Case& c : std::vector<Case>{{"NeverPulled", 0}, {"StopsHalfWay", 10}, {"PulledToTheEnd", 1000}}) {
        SCOPED_TRACE(c.name);
        const auto gate = std::make_shared<Gate>();
        gate->openForGood();
        std::unique_ptr<platform::WaveFeed> feed = platform::startWaveFeed(gatedReader(numberedFrames(frames), gate), true);
        constexpr std::uint64_t kPlayedAt = 5000;
        platform::playWaveFeed(*feed, kPlayedAt);
        Device device(*feed, kPlayedAt);
        for (int i = 0; i < c.buffersPulled && !feed->finished; ++i) device.pull();
        const std::uint64_t soundEnds = kPlayedAt + 1000;
        EXPECT_FALSE(platform::waveFeedEnded(*feed, soundEnds - 1)) << "not before the sound has played";
        EXPECT_TRUE(platform::waveFeedEnded(*feed, soundEnds + 250)) << "and soon after it";
    }
}

}  // namespace
}  // namespace orvanth::test

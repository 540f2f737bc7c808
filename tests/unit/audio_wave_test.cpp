// The soundtrack reader of audio/: what it reads to judge a file, how it decodes and seeks, and the read-ahead
// stream's hand-over of samples across seeks and at the end.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "audio/wave_reader.h"
#include "audio/wave_stream.h"
#include "tests/support/paths.h"
#include "tests/support/memory_source.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using audio::WaveReader;
using audio::WaveVerdict;

// A file in memory that counts the bytes it hands out.
class CountingSource : public MemorySource {
public:
    using MemorySource::MemorySource;
    std::size_t handedOut = 0;

protected:
    std::streamsize xsgetn(char* into, std::streamsize wanted) override {
        const std::streamsize n = take(into, wanted);
        handedOut += static_cast<std::size_t>(n);
        return n;
    }
    int_type uflow() override {
        const int_type got = MemorySource::uflow();
        if (got != traits_type::eof()) ++handedOut;
        return got;
    }
};

// An input stream over a CountingSource that it owns.
struct CountedStream : std::istream {
    // The base class is built before `source` exists, so it starts without a buffer and in the bad
    // state. Calling rdbuf afterwards attaches the source and clears that state.
    explicit CountedStream(std::string bytes) : std::istream(nullptr), source(std::move(bytes)) { rdbuf(&source); }
    CountingSource source;
};

std::string decodedBySdl(const std::string& file) {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the memory reader itself, on failure too. The failure text doubles as
    // a marker that the decoding test looks for.
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &samples, &length) == nullptr)
        return "SDL cannot decode it";
    // Copies the samples out before SDL frees them; `length` is in bytes.
    std::string decoded(reinterpret_cast<const char*>(samples), length);
    SDL_FreeWAV(samples);
    return decoded;
}

// A read of 0 bytes ends the loop, so `piece` has to hold at least one whole frame; the callers
// pass multiples of the frame size.
std::string readAll(WaveReader& reader, std::size_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    while (const std::size_t got = reader.read(std::as_writable_bytes(std::span(buffer.data(), buffer.size()))))
        out.append(buffer.data(), got);
    return out;
}

TEST(WaveReader, ReadsOnlyTheHeaderToJudgeAndThenWhatItIsAskedFor) {
    const WaveLayout layout;  // 4-byte frames
    const std::string file = waveFileBytes(layout, toneSamples(layout, 5.0));
    auto stream = std::make_unique<CountedStream>(file);
    // Taken before the stream is moved into the reader. The object stays where it is and belongs
    // to the reader from then on, so this reference is good as long as the reader lives.
    const CountingSource& source = stream->source;
    WaveReader reader(std::move(stream), file.size());
    ASSERT_EQ(reader.verdict(), WaveVerdict::Playable);
    // A plain PCM wave header is 12 bytes of RIFF, 24 of format and 8 of data chunk head, which
    // makes 44.
    EXPECT_LE(source.handedOut, 44u) << "the header only";
    EXPECT_EQ(reader.frames(), 5u * 44100);
    EXPECT_DOUBLE_EQ(reader.seconds(), 5.0);

    std::string piece(1000 * 4 + 3, '\0');  // room for 1000 whole frames and a part
    // Of the 4003 bytes offered only 1000 whole frames of 4 bytes are filled; a frame is never
    // split.
    EXPECT_EQ(reader.read(std::as_writable_bytes(std::span(piece.data(), piece.size()))), 4000u);
    // The reader may not fetch ahead on its own, so the total stays within 44 + 4000 bytes.
    EXPECT_LE(source.handedOut, 44u + 4000u);
    EXPECT_EQ(piece.substr(0, 4000), file.substr(44, 4000));
}

struct Encoding {
    const char* name;
    WaveLayout layout;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Encoding& encoding, std::ostream* out) { *out << encoding.name; }

class WaveDecoding : public testing::TestWithParam<Encoding> {};

// Every encoding decodes as SDL's own decoder does, read in pieces of any size and from any frame.
TEST_P(WaveDecoding, MatchesSdlsDecoderInPiecesAndFromAnyFrame) {
    const WaveLayout& layout = GetParam().layout;
    std::string stored;
    if (layout.encoding == 6 || layout.encoding == 7) {
        // Encodings 6 and 7 store one code per byte. As 13 is odd, i * 13 modulo 256 visits all
        // 256 codes in each run of 256 values, so the whole decoding table gets compared.
        for (int i = 0; i < 4096 * layout.channels; ++i) stored.push_back(static_cast<char>(i * 13));
    } else {
        stored = toneSamples(layout, 0.1);
    }
    const std::string file = waveFileBytes(layout, stored);
    const std::string expected = decodedBySdl(file);
    // Without this check a file SDL rejects would be compared against the marker text.
    ASSERT_NE(expected, "SDL cannot decode it");

    WaveReader reader(std::make_unique<std::istringstream>(file), file.size());
    ASSERT_EQ(reader.verdict(), WaveVerdict::Playable);
    // Has to be the size of a decoded frame, because it is used to cut the decoded text: stereo
    // A-law stores 2 bytes per frame but decodes to 4.
    const std::size_t frameBytes = reader.layout().frameBytes();
    // 777 doesn't divide the length evenly in the A-law and mu-law cases: 4096 frames make five
    // full pieces and a last one of 211.
    EXPECT_EQ(readAll(reader, 777 * frameBytes), expected);
    // `stored` has done its work by now and only serves as room to read into.
    EXPECT_EQ(reader.read(std::as_writable_bytes(std::span(&stored[0], stored.size()))), 0u) << "at the end";

    const std::uint64_t middle = reader.frames() / 3;
    reader.seek(middle);
    EXPECT_EQ(readAll(reader, 100 * frameBytes), expected.substr(middle * frameBytes));
    // A seek past the end stops at the end instead of failing.
    reader.seek(reader.frames() + 10);
    EXPECT_EQ(reader.frame(), reader.frames());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveDecoding,
    testing::Values(Encoding{"Pcm8", {wavePcm, 1, 8000, 8}}, Encoding{"Pcm16", {wavePcm, 2, 44100, 16}},
                    Encoding{"Pcm24", {wavePcm, 2, 48000, 24}}, Encoding{"Pcm32", {wavePcm, 1, 22050, 32}},
                    Encoding{"Float", {waveFloat, 2, 44100, 32}}, Encoding{"ALaw", {6, 2, 8000, 8}},
                    Encoding{"MuLaw", {7, 1, 8000, 8}}),
    [](const testing::TestParamInfo<Encoding>& param) { return std::string(param.param.name); });

// Formats the reader refuses from the header, and why.
TEST(WaveHeader, RefusesFormatsItDoesNotDecode) {
    struct Case {
        const char* name;
        WaveLayout layout;
        WaveVerdict verdict;
    };
    // The last two rows fix the limit: eight channels are played, nine are not a wave. The sample
    // bytes are the same in all cases, so only the header makes the difference.
    for (const Case& c : std::vector<Case>{
             {"MsAdpcm", {2, 2, 44100, 4}, WaveVerdict::OtherEncoding},
             {"ImaAdpcm", {0x11, 1, 22050, 4}, WaveVerdict::OtherEncoding},
             {"Pcm12", {wavePcm, 1, 44100, 12}, WaveVerdict::OtherEncoding},
             {"Float64", {waveFloat, 2, 44100, 64}, WaveVerdict::OtherEncoding},
             {"NoChannels", {wavePcm, 0, 44100, 16}, WaveVerdict::NotAWave},
             {"NineChannels", {wavePcm, 9, 44100, 16}, WaveVerdict::NotAWave},
             {"EightChannels", {wavePcm, 8, 44100, 16}, WaveVerdict::Playable},
         }) {
        SCOPED_TRACE(c.name);
        const std::string file = waveFileBytes(c.layout, std::string(64 * 9, '\x10'));
        WaveReader reader(std::make_unique<std::istringstream>(file), file.size());
        EXPECT_EQ(reader.verdict(), c.verdict);
    }
    EXPECT_NE(audio::verdictText(WaveVerdict::OtherEncoding).find("PCM"), std::string::npos);
}

// A pipe is refused before it is opened: opening it would wait for a writer that never comes.
TEST(WaveFile, RefusesAPipeOrAFolderWithoutOpeningIt) {
    const fs::path folder = testBuildDir() / "audio_wave_file";
    // mkfifo fails on a name that exists, so leftovers of an earlier run have to go first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path pipe = folder / "soundtrack.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Runs on its own thread so that a blocked open can be noticed after the time limit.
    auto opened = std::async(std::launch::async, [&] { return audio::openWaveFile(pipe.string()).verdict(); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // The future's destructor waits for its thread, so without a writer to release the open,
        // returning from here would hang the whole test run.
        std::ofstream unblock(pipe);  // let the stuck open go on, then fail
        FAIL() << "the open waited on the pipe";
    }
    EXPECT_EQ(opened.get(), WaveVerdict::NotAFile);
    EXPECT_EQ(audio::openWaveFile(folder.string()).verdict(), WaveVerdict::NotAFile);
    EXPECT_EQ(audio::openWaveFile((folder / "missing.wav").string()).verdict(), WaveVerdict::NotAFile);
    fs::remove_all(folder);
}

// The wait for an opening that a disk holds back: it ends with the opening's own verdict once the opening is done,
// with NotDelivered when the patience runs out, and at once when the one waiting says not to wait on. The held
// openings are released after the wait, so a wait that ignored "not on" would hang here (the test's time limit).
struct AwaitCase {
    const char* what;
    std::chrono::milliseconds patience;
    bool asked;            // a keepWaiting is given
    int releaseOnAsk;      // the opening ends while keepWaiting is asked for the n-th time (0: not while waiting)
    int stopOnAsk;         // keepWaiting says not to wait on the n-th time (0: never)
    WaveVerdict expected;
    int expectedAsks;      // -1: any number
};

void PrintTo(const AwaitCase& c, std::ostream* out) { *out << c.what; }

class AwaitOpening : public testing::TestWithParam<AwaitCase> {};

TEST_P(AwaitOpening, EndsWithTheOpeningThePatienceOrTheOneWaiting) {
    const AwaitCase& c = GetParam();
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = gate->get_future().share();
    int asks = 0;
    audio::KeepWaiting keepWaiting;
    if (c.asked) {
        keepWaiting = [&] {
            ++asks;
            if (asks == c.releaseOnAsk) gate->set_value();
            return asks != c.stopOnAsk;
        };
    }
    const WaveReader reader = audio::awaitOpening(
        [released] {
            released.wait();
            return WaveReader(WaveVerdict::Unreadable);
        },
        c.patience, keepWaiting);
    if (c.releaseOnAsk == 0 || asks < c.releaseOnAsk) gate->set_value();
    EXPECT_EQ(reader.verdict(), c.expected);
    if (c.expectedAsks >= 0) {
        EXPECT_EQ(asks, c.expectedAsks);
    }
}

constexpr std::chrono::milliseconds kAnHour{3'600'000};

INSTANTIATE_TEST_SUITE_P(
    Cases, AwaitOpening,
    testing::Values(AwaitCase{"the opening ends while it is waited for", kAnHour, true, 3, 0, WaveVerdict::Unreadable, -1},
                    AwaitCase{"the one waiting stops the wait", kAnHour, true, 0, 3, WaveVerdict::NotDelivered, 3},
                    AwaitCase{"the patience runs out, asked", std::chrono::milliseconds(30), true, 0, 0,
                              WaveVerdict::NotDelivered, -1},
                    AwaitCase{"the patience runs out, not asked", std::chrono::milliseconds(30), false, 0, 0,
                              WaveVerdict::NotDelivered, 0}));

// Takes from the stream, waiting for each piece first, until `bytes` have come or the end has been taken.
std::string takeFrom(audio::WaveStream& stream, std::size_t bytes) {
    std::string out;
    std::string buffer(4096, '\0');
    while (out.size() < bytes && !stream.ended()) {
        const std::size_t wanted = std::min(buffer.size(), bytes - out.size());
        EXPECT_TRUE(stream.waitFor(wanted, audio::kWaitAsLongAsItTakes));
        const std::size_t copied = stream.take(std::as_writable_bytes(std::span(buffer.data(), wanted)));
        if (copied < wanted && !stream.ended()) ADD_FAILURE() << "a take after its wait missed frames";
        out.append(buffer.data(), copied);
    }
    return out;
}

TEST(WaveStream, HandsOverTheSamplesInOrderAcrossSeeksAndEndsAtTheEnd) {
    const WaveLayout layout;
    const std::string samples = toneSamples(layout, 2.0);
    const std::string file = waveFileBytes(layout, samples);
    // The ring of 16 KiB is smaller than the first 40000 bytes taken, so it has to be refilled
    // while it is being emptied.
    audio::WaveStream stream(WaveReader(std::make_unique<std::istringstream>(file), file.size()), 16 * 1024);
    EXPECT_EQ(stream.nextFrame(), 0u);

    EXPECT_EQ(takeFrom(stream, 40000), samples.substr(0, 40000));
    // 40000 bytes at 4 bytes per frame. The position counts what was taken, not what has been read
    // ahead.
    EXPECT_EQ(stream.nextFrame(), 10000u);
    stream.seek(30000);  // with a read-ahead in the ring and perhaps a read under way
    EXPECT_EQ(stream.nextFrame(), 30000u);
    EXPECT_EQ(takeFrom(stream, 8000), samples.substr(30000 * 4, 8000));
    stream.seek(5);  // back
    // Asks for more than is left after frame 5, so the loop stops because the stream ends and not
    // because the count is reached.
    EXPECT_EQ(takeFrom(stream, samples.size()), samples.substr(5 * 4));
    EXPECT_TRUE(stream.ended());
    EXPECT_EQ(stream.nextFrame(), stream.frames());
    std::byte spare[16];
    EXPECT_EQ(stream.take(spare), 0u);

    // Seeking back from the end makes the stream usable again, and exactly one frame of 4 bytes is
    // left to take.
    stream.seek(stream.frames() - 1);  // the end read again
    EXPECT_FALSE(stream.ended());
    EXPECT_EQ(takeFrom(stream, 100), samples.substr(samples.size() - 4));
    EXPECT_TRUE(stream.ended());
}

// However short the sound against the read-ahead asked for, the ring fills to the sound's end: waiting for more than
// the sound holds returns, and every frame comes out.
TEST(WaveStream, ReadsASoundShorterThanItsReadAheadToTheEnd) {
    const WaveLayout layout{wavePcm, 1, 8000, 16};
    for (int frames = 0; frames <= 20; ++frames) {
        SCOPED_TRACE(frames);
        const std::string samples = toneSamples(layout, frames / 8000.0);
        const std::string file = waveFileBytes(layout, samples);
        std::future<void> waited;  // declared first: a stalled wait ends when the stream stops
        audio::WaveStream stream(WaveReader(std::make_unique<std::istringstream>(file), file.size()), 1 << 20);
        waited = std::async(std::launch::async, [&] { stream.waitFor(1 << 20, audio::kWaitAsLongAsItTakes); });
        ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the read-ahead stalled";
        EXPECT_EQ(takeFrom(stream, 1 << 20), samples);
        EXPECT_TRUE(stream.ended());
    }
}

}  // namespace
}  // namespace orvanth::test

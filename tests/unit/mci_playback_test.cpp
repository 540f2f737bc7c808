// Wave playback through mciSendStringA on SDL's disk audio driver, which writes what it plays into a file in real
// time, so the tests need no sound card and can compare what was played with what was opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "platform/wave_playback.h"
#include "platform/win32_standin.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::WaveNotification;

// An arbitrary handle that is only passed in and compared with what comes back; no window stands
// behind it.
HWND const demoWindow = reinterpret_cast<HWND>(0x5A11);

// Measured on the steady clock, so a change of the system time cannot upset the time bounds.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct TimedNotification {
    WaveNotification notification;
    double seconds;  // after the start of the wait
};

// Collects the notifications that fall due, polling as a frame loop would, until the time is up or, when asked
// to, a little while after the first one (long enough to see a second one that should not come).
std::vector<TimedNotification> collectNotifications(double seconds, Clock::time_point start = Clock::now(),
                                                    bool untilSettledAfterFirst = false) {
    // In seconds: with a first notification at 0.6 s, a settling wait ends just after 0.75 s and
    // not at the full limit.
    constexpr double settle = 0.15;
    std::vector<TimedNotification> seen;
    while (secondsSince(start) < seconds) {
        // The time is taken after the poll returned the notification, so it can be a little late
        // but never early; the lower bounds in the tests stay valid.
        for (const WaveNotification& due : platform::takeDueWaveNotifications()) seen.push_back({due, secondsSince(start)});
        if (untilSettledAfterFirst && !seen.empty() && secondsSince(start) > seen.front().seconds + settle) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return seen;
}

// Everything the process writes to its standard output and error while alive.
class CapturedOutput {
public:
    // Redirects the descriptors 1 and 2 themselves, so output from libraries is caught as well as
    // the test's own. The flushes come first, or text buffered earlier would end up in the capture
    // file.
    explicit CapturedOutput(const fs::path& file) : file_(file) {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        std::FILE* sink = std::fopen(file.c_str(), "wb");
        dup2(fileno(sink), 1);
        dup2(fileno(sink), 2);
        // Descriptors 1 and 2 are now duplicates that keep the file open, so the stream itself is
        // no longer needed.
        std::fclose(sink);
    }
    // A copy would restore and close the same saved descriptors a second time.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    ~CapturedOutput() { release(); }
    // Ends the capture before reading, so whatever is printed afterwards goes to the real output
    // again.
    std::string text() {
        release();
        return readFile(file_);
    }

private:
    void release() {
        // A negative descriptor marks the capture as ended, which lets the destructor run after
        // text() has already released it.
        if (savedOut_ < 0) return;
        // Flushed while still redirected, so that buffered text reaches the capture file and not
        // the restored output.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }
    fs::path file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

// A scratch folder as working directory, and SDL's disk driver writing into it.
class WavePlayback : public testing::Test {
protected:
    // Gives each test a new, empty folder named after its suite and test, and makes it the working
    // directory, because the commands name their files by relative paths.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterized tests contain slashes, which would otherwise turn one folder into
        // several nested ones.
        std::ranges::replace(name, '/', '_');
        folder_ = testBuildDir() / "mci_playback" / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previousDirectory_ = fs::current_path();
        fs::current_path(folder_);
        // Both variables must be set before the test opens a wave, since SDL takes the driver and
        // its output file from the environment.
        useAudioDriver("disk");
        diskFile_.set(playedFile());
    }
    // The order matters: closing may abort a pending playback and queue a notification, which is
    // then taken and dropped so that the next test does not see it. The working directory is
    // restored before the folder is removed.
    void TearDown() override {
        // The result is ignored, because many tests have closed the alias already or never managed
        // to open it.
        mciSendStringA("close wav", nullptr, 0, nullptr);
        platform::takeDueWaveNotifications();
        fs::current_path(previousDirectory_);
        fs::remove_all(folder_);
    }
    void useAudioDriver(const char* name) const { driver_.set(name); }
    fs::path playedFile() const { return folder_ / "played.raw"; }
    fs::path folder() const { return folder_; }

private:
    fs::path folder_;
    fs::path previousDirectory_;
    // As members these two live until after TearDown, so the close there still runs under the
    // test's settings.
    ScopedVariable driver_{"SDL_AUDIODRIVER"};
    ScopedVariable diskFile_{"SDL_DISKAUDIOFILE"};
};

TEST_F(WavePlayback, DemoCommandsPlayTheWholeFileAndNotifyOnceAtItsEnd) {
    const WaveLayout layout;  // 44.1 kHz, 16-bit, stereo
    const std::string samples = toneSamples(layout, 0.5);
    writeFile("soundtrack.wav", waveFileBytes(layout, samples));

    ASSERT_EQ(mciSendStringA("open \"soundtrack.wav\" type Waveaudio alias wav", nullptr, 0, nullptr), 0u);
    const auto start = Clock::now();
    ASSERT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), 0u);
    // The limit lies below the 0.5 s of sound, so a play that waited for the end would fail here.
    EXPECT_LT(secondsSince(start), 0.45) << "play must return at once, not wait for the music";

    // The bounds below tell "after the last sample, while the device plays on" from "before the end" and from
    // "only at close or never", with room for a machine busy with other work (the sanitized suites run here).
    const auto seen = collectNotifications(5.0, start, true);
    // An assertion and not an expectation, because the lines below read seen[0].
    ASSERT_EQ(seen.size(), 1u) << "exactly one notification";
    EXPECT_EQ(seen[0].notification.window, demoWindow);
    EXPECT_EQ(seen[0].notification.flag, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_NE(seen[0].notification.deviceId, 0);
    EXPECT_GE(seen[0].seconds, 0.5) << "not before the last sample has been played";
    EXPECT_LT(seen[0].seconds, 3.5) << "while the device plays on, not only at close";

    // The played device is still open; closing it now reports nothing further.
    EXPECT_EQ(mciSendStringA("close wav", nullptr, 0, nullptr), 0u);
    EXPECT_TRUE(platform::takeDueWaveNotifications().empty());

    // Read only after the close, when the device has stopped writing. The 4 equals the bytes in a
    // frame of this layout, two channels of two bytes.
    const std::string played = playedAfterLeadingSilence(readFile(playedFile()), 4);
    // Guards the comparisons below, which need at least as many played bytes as the file has
    // samples.
    ASSERT_GE(played.size(), samples.size());
    // Compared inside EXPECT_TRUE so that a failure does not print tens of thousands of raw sample
    // bytes.
    EXPECT_TRUE(played.compare(0, samples.size(), samples) == 0) << "the device received the file's samples as they are";
    // The search starts behind the last sample, and npos also covers a recording that ends exactly
    // there.
    EXPECT_EQ(played.find_first_not_of('\0', samples.size()), std::string::npos) << "then only silence";
}

// Mixes sample widths, integer and float samples, one and two channels, and rates up to the
// highest accepted one, 192 kHz. Every round uses the same file and alias, so the close at its end
// is what allows the next open.
TEST_F(WavePlayback, OpensWaveEncodingsRatesAndChannelCountsAndPlaysEachToItsEnd) {
    const WaveLayout layouts[] = {
        {wavePcm, 1, 22050, 8},   {wavePcm, 1, 8000, 16},   {wavePcm, 2, 48000, 24},
        {wavePcm, 2, 44100, 32},  {waveFloat, 2, 96000, 32}, {waveFloat, 1, 11025, 32},
        {wavePcm, 2, 192000, 16},
    };
    for (const WaveLayout& layout : layouts) {
        // Adds the layout to the message of any failure in this round, since the checks themselves
        // do not name it.
        SCOPED_TRACE(testing::Message() << "encoding " << layout.encoding << ", " << layout.channels << " channels, "
                                        << layout.rate << " Hz, " << layout.bitsPerSample << " bits");
        writeFile("tone.wav", waveFileBytes(layout, toneSamples(layout, 0.2)));
        ASSERT_EQ(mciSendStringA("open tone.wav type waveaudio alias tone", nullptr, 0, nullptr), 0u);
        const auto start = Clock::now();
        ASSERT_EQ(mciSendStringA("play tone notify", nullptr, 0, demoWindow), 0u);
        const auto seen = collectNotifications(5.0, start, true);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].notification.flag, MCI_NOTIFY_SUCCESSFUL);
        // The tone lasts 0.2 s, so an earlier success would have been reported before its end.
        EXPECT_GE(seen[0].seconds, 0.2);
        EXPECT_LT(seen[0].seconds, 3.2);
        EXPECT_EQ(mciSendStringA("close tone", nullptr, 0, nullptr), 0u);
    }
}

// One unusable soundtrack and the error its open must give. The bytes are either file contents or
// one of two marker words that the test handles itself.
struct BrokenFile {
    const char* name;
    std::string bytes;  // written as soundtrack.wav; "none" writes nothing
    MCIERROR openError;
};

// Prints the name alone, as the bytes may be long and binary.
void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

// WavePlayback is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BrokenSoundtrack : public WavePlayback, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenSoundtrack, FailsSilentlyAndNeverNotifies) {
    const BrokenFile& broken = GetParam();
    // Here "directory" is a marker as well: it creates a folder with the soundtrack's name, which
    // exists but cannot be read as a file.
    if (broken.bytes == "directory") fs::create_directory("soundtrack.wav");
    else if (broken.bytes != "none") writeFile("soundtrack.wav", broken.bytes);

    // Starts after the file is prepared, so it covers just the commands. A failed check inside the
    // capture also prints into this file and so makes the comparison with "" fail too.
    CapturedOutput output(folder() / "output.txt");
    EXPECT_EQ(mciSendStringA("open \"soundtrack.wav\" type Waveaudio alias wav", nullptr, 0, nullptr), broken.openError);
    // A failed open must leave no alias behind, so the play finds no device by that name.
    EXPECT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), MCIERR_INVALID_DEVICE_NAME);
    // Waits twice as long as the 0.2 s tone that the cut files come from, so that a late
    // notification would show.
    EXPECT_TRUE(collectNotifications(0.4).empty());
    EXPECT_EQ(output.text(), "");
    // The disk driver creates its output when a device is opened, so a missing file shows that
    // none was.
    EXPECT_FALSE(fs::exists(playedFile())) << "no device was opened";
}

// A 0.2 s file in the default layout: 8820 frames of 4 bytes, or 35280 bytes of samples behind the
// header.
std::string validWave() { return waveFileBytes(WaveLayout{}, toneSamples(WaveLayout{}, 0.2)); }

// The two cut files separate the cases: 30 bytes end inside the 44-byte header, while 44 + 1000
// keep the header whole but hold only 1000 of the 35280 bytes it declares. Both are invalid,
// whereas a missing file and a directory count as not found.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSoundtrack,
    testing::Values(BrokenFile{"Missing", "none", MCIERR_FILE_NOT_FOUND},
                    BrokenFile{"Directory", "directory", MCIERR_FILE_NOT_FOUND},
                    BrokenFile{"Empty", "", MCIERR_INVALID_FILE},
                    BrokenFile{"CutInsideHeader", validWave().substr(0, 30), MCIERR_INVALID_FILE},
                    BrokenFile{"CutInsideSamples", validWave().substr(0, 44 + 1000), MCIERR_INVALID_FILE},
                    BrokenFile{"Text", "This is not a wave file, only text.\n", MCIERR_INVALID_FILE},
                    BrokenFile{"OtherRiffForm", "RIFF\x10\0\0\0AVI LIST\x04\0\0\0abcd" + std::string(8, '\0'),
                               MCIERR_INVALID_FILE}),
    [](const testing::TestParamInfo<BrokenFile>& param) { return param.param.name; });

// What a soundtrack may cost is judged from its header: a rate outside 8 to 192 kHz, data the file does not hold,
// more than an hour of sound or more than 1 GiB of decoded samples make it a file that cannot be opened, refused
// at once, with no device opened. The large files are sparse: only the header is really written.
struct CostCase {
    const char* name;
    WaveLayout layout;
    // Goes into the header only and may differ from what the file holds, which is how the rows
    // with missing data are built.
    std::uint32_t declaredDataBytes;
    std::uint64_t fileBytes;  // the header and as much of the data as the file really holds
    MCIERROR openError;
};

// Names the case in failure output in place of a dump of its fields.
void PrintTo(const CostCase& cost, std::ostream* out) { *out << cost.name; }

class SoundtrackCost : public WavePlayback, public testing::WithParamInterface<CostCase> {};

TEST_P(SoundtrackCost, IsJudgedFromTheHeaderBeforeDecoding) {
    const CostCase& cost = GetParam();
    // Writes the header alone, then sets the length; the added part reads as zeros without being
    // written, so even the files of gigabytes are made at once.
    writeFile("soundtrack.wav", waveHeaderBytes(cost.layout, cost.declaredDataBytes));
    fs::resize_file("soundtrack.wav", cost.fileBytes);

    const auto start = Clock::now();
    const MCIERROR opened = mciSendStringA("open \"soundtrack.wav\" type Waveaudio alias wav", nullptr, 0, nullptr);
    // A second is ample for reading a header but is meant to be too short for decoding the large
    // files.
    EXPECT_LT(secondsSince(start), 1.0) << "judged from the header, without decoding the samples";
    EXPECT_EQ(opened, cost.openError);
    // The accepted row does open a device and leaves it open for TearDown to close, so these
    // checks hold for refusals only.
    if (cost.openError != 0) {
        EXPECT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), MCIERR_INVALID_DEVICE_NAME);
        EXPECT_FALSE(fs::exists(playedFile())) << "no device was opened";
    }
}

constexpr WaveLayout kCdAudio{wavePcm, 2, 44100, 16};
// One byte per frame at the lowest rate, so an hour takes just 28,800,000 bytes and stays far
// below the size limit.
constexpr WaveLayout kSmallest{wavePcm, 1, 8000, 8};
// Eight channels of 4 bytes make 32 bytes per frame and 6,144,000 bytes per second, so 1 GiB lasts
// about 175 s and the hour limit plays no part.
constexpr WaveLayout kWidest{waveFloat, 8, 192000, 32};
constexpr std::uint32_t kAnHourAt8kHz = 3600 * 8000;
constexpr std::uint32_t kAGibibyte = 1u << 30;

// Rows near a limit differ from an allowed file in one respect. The rate rows hold all 4 bytes
// they declare, so only the rate can refuse them. 200,000,000 bytes of CD audio last about 19
// minutes, within both limits, so that row fails for its missing data. AnHour and
// AnHourAndOneFrame differ by a single byte, which shows that exactly an hour is still accepted. A
// new row needs the same care, or another rule may refuse it first.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundtrackCost,
    testing::Values(CostCase{"TenHz", {wavePcm, 1, 10, 16}, 4, 48, MCIERR_INVALID_FILE},
                    CostCase{"OneHz", {wavePcm, 1, 1, 16}, 4, 48, MCIERR_INVALID_FILE},
                    CostCase{"BelowTheLowestRate", {wavePcm, 1, 7999, 16}, 4, 48, MCIERR_INVALID_FILE},
                    CostCase{"AboveTheHighestRate", {wavePcm, 2, 192001, 16}, 4, 48, MCIERR_INVALID_FILE},
                    CostCase{"HugeDataDeclaredInATinyFile", kCdAudio, 0xFFFFFFF0u, 48, MCIERR_INVALID_FILE},
                    CostCase{"DataDeclaredPastTheEndOfALargeFile", kCdAudio, 200'000'000, 44 + 100'000'000,
                             MCIERR_INVALID_FILE},
                    CostCase{"TwoGigabytesOfCdAudio", kCdAudio, 2'000'000'000, 44 + 2'000'000'000ull,
                             MCIERR_INVALID_FILE},
                    CostCase{"AnHourAndOneFrame", kSmallest, kAnHourAt8kHz + 1, 44 + kAnHourAt8kHz + 1,
                             MCIERR_INVALID_FILE},
                    CostCase{"AnHour", kSmallest, kAnHourAt8kHz, 44 + kAnHourAt8kHz, 0},
                    CostCase{"MoreThanAGibibyteDecoded", kWidest, kAGibibyte + 32, 44 + kAGibibyte + 32ull,
                             MCIERR_INVALID_FILE}),
    [](const testing::TestParamInfo<CostCase>& param) { return std::string(param.param.name); });

TEST_F(WavePlayback, WithoutAnAudioDeviceTheOpenFailsSilently) {
    // Replaces the fixture's disk driver before the first command. The file is valid, so the
    // hardware error can only come from the device.
    useAudioDriver("no-such-driver");
    writeFile("soundtrack.wav", validWave());
    CapturedOutput output(folder() / "output.txt");
    EXPECT_EQ(mciSendStringA("open \"soundtrack.wav\" type Waveaudio alias wav", nullptr, 0, nullptr), MCIERR_HARDWARE);
    EXPECT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_TRUE(collectNotifications(0.3).empty());
    EXPECT_EQ(output.text(), "");
}

TEST_F(WavePlayback, AnOpenAliasCannotBeOpenedAgain) {
    writeFile("soundtrack.wav", validWave());
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    // Aliases are compared after folding to lower case, so WAV is the wav that is already open.
    EXPECT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias WAV", nullptr, 0, nullptr), MCIERR_DUPLICATE_ALIAS);
    // Closing an unknown alias is an error and leaves the open one alone.
    EXPECT_EQ(mciSendStringA("close other", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
}

// What the windows are told when a playback with a pending notification is followed by another command.
struct FollowUp {
    const char* name;
    const char* command;  // sent after "play wav notify" to the demo's window
    // Passed with the follow-up command; only a command that asks to notify should make it a
    // receiver.
    HWND window;
    std::vector<std::pair<HWND, WPARAM>> told;  // in order
};

// Must differ from demoWindow, or the test could not tell which of two windows was told.
HWND const otherWindow = reinterpret_cast<HWND>(0x0717);

void PrintTo(const FollowUp& followUp, std::ostream* out) { *out << followUp.name; }

class PendingNotification : public WavePlayback, public testing::WithParamInterface<FollowUp> {};

TEST_P(PendingNotification, IsReportedOnceWithItsOutcome) {
    writeFile("soundtrack.wav", validWave());
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    ASSERT_EQ(mciSendStringA("play wav notify", nullptr, 0, demoWindow), 0u);
    // A null command stands for no follow-up: the first playback simply runs to its end.
    if (GetParam().command != nullptr) {
        ASSERT_EQ(mciSendStringA(GetParam().command, nullptr, 0, GetParam().window), 0u);
    }
    std::vector<std::pair<HWND, WPARAM>> told;
    // Collects for the full 0.8 s without stopping after the first, which leaves time for a
    // restarted 0.2 s tone to finish and for surplus notifications to appear.
    for (const TimedNotification& seen : collectNotifications(0.8)) told.emplace_back(seen.notification.window, seen.notification.flag);
    // Comparing whole vectors checks the number, order, window and flag together.
    EXPECT_EQ(told, GetParam().told);
}

// A second play without notify does not cancel the first request: its window is still told of
// success, once. With notify, the earlier request is reported as superseded before the new one
// succeeds, and a close reports the pending one as aborted.
INSTANTIATE_TEST_SUITE_P(
    Table, PendingNotification,
    testing::Values(FollowUp{"PlayedToTheEnd", nullptr, nullptr, {{demoWindow, MCI_NOTIFY_SUCCESSFUL}}},
                    FollowUp{"PlayedAgainWithoutNotify", "play wav", demoWindow, {{demoWindow, MCI_NOTIFY_SUCCESSFUL}}},
                    FollowUp{"ClosedWhilePlaying", "close wav", nullptr, {{demoWindow, MCI_NOTIFY_ABORTED}}},
                    FollowUp{"SupersededByAnotherWindow", "play wav notify", otherWindow,
                             {{demoWindow, MCI_NOTIFY_SUPERSEDED}, {otherWindow, MCI_NOTIFY_SUCCESSFUL}}}),
    [](const testing::TestParamInfo<FollowUp>& param) { return std::string(param.param.name); });

TEST_F(WavePlayback, PlayWithoutNotifyReportsNothing) {
    writeFile("soundtrack.wav", validWave());
    ASSERT_EQ(mciSendStringA("open soundtrack.wav type waveaudio alias wav", nullptr, 0, nullptr), 0u);
    ASSERT_EQ(mciSendStringA("play wav", nullptr, 0, demoWindow), 0u);
    // Three times the length of the tone, so the playback has ended well before the wait is over.
    EXPECT_TRUE(collectNotifications(0.6).empty());
}

// Needs no fixture, since neither command gets as far as a file or a device.
TEST(WaveCommandResult, EmptiesTheReturnBufferAndRefusesANullCommand) {
    // Filled beforehand, so that an untouched buffer would be noticed.
    char buffer[8] = "garbage";
    EXPECT_EQ(mciSendStringA("stop wav", buffer, sizeof buffer, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_STREQ(buffer, "");
    // A null command gives the same error as an unknown verb, and a null buffer of size 0 is
    // accepted along with it.
    EXPECT_EQ(mciSendStringA(nullptr, nullptr, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
}

}  // namespace
}  // namespace orvanth::test

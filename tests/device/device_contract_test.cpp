// The device layer's contract, run against each backend this machine can run: SDL on the test's X display, and
// the surfaceless EGL context that carries hidden windows where no display can be reached (the same binary run a
// second time without DISPLAY). Events are pushed into SDL as the system would send them; the audio stream runs
// on SDL's dummy driver, which pulls at the real rate and plays nowhere.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/sdl/sdl_device.h"

namespace orvanth::platform::device {
namespace {

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

struct WindowCase {
    const char* name;
    WindowMode mode;
    bool needsDisplay;  // a window to be seen opens only on a display
};

void PrintTo(const WindowCase& windowCase, std::ostream* out) { *out << windowCase.name; }

class DeviceWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(DeviceWindow, OpensWithADrawableOfItsSizeAndAContextThatDraws) {
    const WindowCase& c = GetParam();
    WindowDescription description;
    description.mode = c.mode;
    description.width = 96;
    description.height = 64;
    description.title = "device contract";
    std::string error;
    OwnedWindow window(openWindow(description, error));
    if (c.needsDisplay && !displayNamed()) {
        EXPECT_EQ(window, nullptr) << "a window to be seen opened without a display";
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_NE(window, nullptr) << error;
    // Hidden without a display: surfaceless, no SDL window behind it.
    EXPECT_EQ(sdl::sdlWindowOf(window.get()) == nullptr, !displayNamed());
    EXPECT_EQ(drawableSize(window.get()).width, 96);
    EXPECT_EQ(drawableSize(window.get()).height, 64);

    OwnedContext context(createContext(window.get(), error));
    ASSERT_NE(context, nullptr) << error;
    EXPECT_NE(currentContext(), context.get()) << "a new context is not made current";
    ASSERT_TRUE(makeCurrent(window.get(), context.get()));
    EXPECT_EQ(currentContext(), context.get());
    EXPECT_EQ(currentWindow(), window.get());
    EXPECT_GE(epoxy_gl_version(), 42) << "the legacy context of a GL 4.2 driver";

    // The context draws: a cleared framebuffer object reads back its colour.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    swap(window.get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_TRUE(makeCurrent(nullptr, nullptr));
    EXPECT_EQ(currentContext(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceWindow,
                         testing::Values(WindowCase{"Windowed", WindowMode::Windowed, true},
                                         WindowCase{"Hidden", WindowMode::Hidden, false}),
                         [](const testing::TestParamInfo<WindowCase>& param) { return std::string(param.param.name); });

std::vector<Event> takePending() {
    std::vector<Event> taken;
    Event event;
    while (pollEvent(event)) taken.push_back(event);
    return taken;
}

void pushSdl(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// What the system sends becomes the layer's events, in order, with the window they happened to.
TEST(DeviceEvents, ComeInTheOrderTheyHappenedWithTheirWindow) {
    if (!displayNamed()) GTEST_SKIP() << "events come from a display; the surfaceless backend has none";
    WindowDescription description;
    description.width = 80;
    description.height = 60;
    std::string error;
    OwnedWindow window(openWindow(description, error));
    ASSERT_NE(window, nullptr) << error;
    takePending();  // what opening the window brought
    const Uint32 id = SDL_GetWindowID(sdl::sdlWindowOf(window.get()));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_EQUALS;
    key.key.keysym.sym = SDLK_EQUALS;
    key.key.keysym.mod = KMOD_LSHIFT;
    pushSdl(key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    key.key.keysym.mod = KMOD_NONE;
    pushSdl(key);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 12;
    motion.motion.y = 34;
    pushSdl(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = id;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 5;
    button.button.y = 6;
    pushSdl(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    pushSdl(wheel);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = id;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    pushSdl(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pushSdl(quit);

    const std::vector<Event> events = takePending();
    struct Expected {
        EventType type;
        Window* window;
    };
    const std::vector<Expected> expected{{EventType::KeyDown, window.get()},     {EventType::KeyUp, window.get()},
                                         {EventType::MouseMove, window.get()},   {EventType::MouseButtonDown, window.get()},
                                         {EventType::MouseWheel, window.get()},  {EventType::CloseRequest, window.get()},
                                         {EventType::CloseRequest, nullptr}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << "event " << i;
        EXPECT_EQ(events[i].window, expected[i].window) << "event " << i;
    }
    EXPECT_EQ(events[0].key, Key::Equals);
    EXPECT_EQ(events[0].character, U'+') << "Shift and = types a plus";
    EXPECT_EQ(events[0].modifiers, modifier::Shift);
    EXPECT_EQ(events[1].character, U'=');
    EXPECT_EQ(events[2].x, 12);
    EXPECT_EQ(events[2].y, 34);
    EXPECT_EQ(events[3].button, 3);
    EXPECT_EQ(events[4].wheelY, 1.5f);
}

TEST(DeviceCursor, HidesAsDescribedAndShowsWhenAsked) {
    if (!displayNamed()) GTEST_SKIP() << "the pointer is a display's";
    WindowDescription description;
    description.width = 32;
    description.height = 32;
    description.cursor = false;
    std::string error;
    OwnedWindow window(openWindow(description, error));
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    showCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// A stop signal reaches the program as one event, whichever backend, with or without a window.
TEST(DeviceEvents, AStopSignalIsOneStopEvent) {
    takePending();
    for (const int signal : {SIGINT, SIGTERM}) {
        ASSERT_EQ(std::raise(signal), 0);
        const std::vector<Event> events = takePending();
        ASSERT_EQ(events.size(), 1u) << signal;
        EXPECT_EQ(events[0].type, EventType::Stop);
        EXPECT_FALSE(pollEvent(*std::make_unique<Event>()));
    }
}

// The callback is pulled buffer after buffer with spans of the format's size; after a close none comes.
struct Pulls {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> sizes;
    bool closed = false;
    bool calledAfterClose = false;
};

void pull(void* userdata, std::span<std::byte> samples) {
    auto& pulls = *static_cast<Pulls*>(userdata);
    std::lock_guard lock(pulls.mutex);
    if (pulls.closed) pulls.calledAfterClose = true;
    pulls.sizes.push_back(samples.size());
    std::fill(samples.begin(), samples.end(), std::byte{0});
    pulls.changed.notify_all();
}

struct FormatCase {
    const char* name;
    AudioFormat format;
};

void PrintTo(const FormatCase& formatCase, std::ostream* out) { *out << formatCase.name; }

class DeviceAudio : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_P(DeviceAudio, PullsWholeBuffersUntilClosed) {
    const AudioFormat format = GetParam().format;
    Pulls pulls;
    std::string error;
    AudioStream* stream = openAudioStream(format, pull, &pulls, error);
    ASSERT_NE(stream, nullptr) << error;
    startAudioStream(stream);
    {
        std::unique_lock lock(pulls.mutex);
        ASSERT_TRUE(pulls.changed.wait_for(lock, std::chrono::seconds(20), [&] { return pulls.sizes.size() >= 3; }))
            << "the device stopped pulling";
    }
    closeAudioStream(stream);
    {
        std::lock_guard lock(pulls.mutex);
        pulls.closed = true;
        for (const std::size_t size : pulls.sizes) EXPECT_EQ(size, format.bufferFrames * format.frameBytes());
    }
    EXPECT_FALSE(pulls.calledAfterClose);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceAudio,
    testing::Values(FormatCase{"U8Mono", {SampleType::U8, 8000, 1, 256}},
                    FormatCase{"S16Stereo", {SampleType::S16, 44100, 2, 2048}},
                    FormatCase{"S32Stereo", {SampleType::S32, 48000, 2, 1024}},
                    FormatCase{"F32Mono", {SampleType::F32, 22050, 1, 512}}),
    [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST(DeviceAudio, RefusesAFormatItCannotPlay) {
    for (const AudioFormat& format : {AudioFormat{SampleType::S16, 0, 2, 1024}, AudioFormat{SampleType::S16, 44100, 0, 1024},
                                      AudioFormat{SampleType::S16, 44100, 2, 0}}) {
        std::string error;
        EXPECT_EQ(openAudioStream(format, pull, nullptr, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace orvanth::platform::device

#pragma once
// The device layer: what a platform must give the programs above it, as plain records and free functions. A
// window with its GL context opened from a description, the events that happened to it, the buffer swap, the
// millisecond clock and an audio stream that pulls its samples from a callback. One backend per platform, each in
// a folder of its own (sdl/, web/, egl/); the stand-in for the Windows services, the tools and the GL tests are
// written over this header alone.
//
// Everything but the audio callback runs on the thread that opened the window.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace orvanth::platform::device {

// --- Windows and their GL contexts -----------------------------------------------------------------------------

enum class WindowMode {
    FullScreen,  // covers the screen (at the requested display mode where the display offers it)
    Windowed,
    Hidden,  // never shown; only carries a GL context (surfaceless where there is no display at all)
};

// A display mode as asked for: each field that is set must match.
struct DisplayModeRequest {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> bitsPerPixel;
    std::optional<int> refreshRate;
};

struct WindowDescription {
    WindowMode mode = WindowMode::Windowed;
    int width = 640;  // a full-screen window takes the screen's (or the requested mode's) size instead
    int height = 480;
    std::optional<int> x;  // where the window opens; the platform's choice when unset
    std::optional<int> y;
    bool centred = false;  // with no x and y: in the middle of the screen
    std::string title;
    bool frame = true;  // a title bar and border, where the platform draws them
    bool resizable = false;
    bool maximised = false;
    bool cursor = true;  // the pointer shows over the window (showCursor changes it later)
    std::optional<DisplayModeRequest> fullScreenMode;  // the display mode a full-screen window switches to
};

struct Window;
struct GlContext;

// Opens the window (shown unless Hidden) with the one pixel format windows get: double-buffered RGBA, 8 bits a
// channel, a 24-bit depth buffer. Null when the platform cannot open it, with the reason in `error`.
Window* openWindow(const WindowDescription& description, std::string& error);

// Takes the window off the screen for good; its GL contexts stay valid (drawing then goes nowhere). Its memory is
// kept, so a stale pointer is never reused for another window.
void closeWindow(Window* window);

// A GL context for the window: a legacy (compatibility) context with no profile request, not made current.
GlContext* createContext(Window* window, std::string& error);
void deleteContext(GlContext* context);

// Makes the context current with the window on the calling thread; both null releases the current one.
bool makeCurrent(Window* window, GlContext* context);
GlContext* currentContext();

// The window the current context was made current with (null when none is).
Window* currentWindow();

void swap(Window* window);
// 1 waits for the display's refresh, 0 does not. False when the platform cannot choose.
bool setSwapInterval(int interval);

struct Size {
    int width = 0;
    int height = 0;
};
struct Point {
    int x = 0;
    int y = 0;
};

// What GL draws into, in pixels.
Size drawableSize(const Window* window);
Point windowPosition(const Window* window);
void setTitle(Window* window, const std::string& title);
void showCursor(bool show);

// The screen's own size; 0 by 0 when no display can be reached.
Size screenSize();
// Whether the display offers the mode asked for; none when no display can be reached.
std::optional<bool> offersDisplayMode(const DisplayModeRequest& request);

// Closes windows and contexts still open when the owner goes (the tools' windows, the GL tests' contexts).
struct WindowCloser {
    void operator()(Window* window) const { closeWindow(window); }
};
using OwnedWindow = std::unique_ptr<Window, WindowCloser>;
struct ContextDeleter {
    void operator()(GlContext* context) const { deleteContext(context); }
};
using OwnedContext = std::unique_ptr<GlContext, ContextDeleter>;

// --- Events ----------------------------------------------------------------------------------------------------

// Keys by their place on the keyboard, whatever the layout.
enum class Key {
    Other,
    Escape,
    Space,
    Enter,
    Tab,
    Backspace,
    Delete,
    Insert,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Minus,
    Equals,
    KeypadPlus,
    KeypadMinus,
    KeypadEnter,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
};

// Modifier keys held with a key or mouse event.
namespace modifier {
inline constexpr unsigned Shift = 1;
inline constexpr unsigned Control = 2;
inline constexpr unsigned Alt = 4;
}  // namespace modifier

enum class EventType {
    CloseRequest,  // the window's close button or the system's close command; window null: every window
    KeyDown,
    KeyUp,
    Resized,  // the drawable's new size in width and height
    Exposed,  // the window's picture must be shown again
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    Stop,         // SIGINT or SIGTERM, caught from the start of the process
    DisplayLost,  // the connection to the display broke: no window can be drawn or shown any more
};

struct Event {
    EventType type = EventType::CloseRequest;
    Window* window = nullptr;
    Key key = Key::Other;
    // The character the key stands for in the current layout, for printable keys ('+' for Shift and '='), 0 else.
    char32_t character = 0;
    unsigned modifiers = 0;
    bool repeat = false;  // a key held down, repeating
    int x = 0;  // the pointer's place in the window; a resize's width
    int y = 0;  // a resize's height
    int button = 0;  // 1 left, 2 middle, 3 right
    float wheelX = 0.0f;
    float wheelY = 0.0f;  // up is positive
};

// Takes the next pending event; false when none is waiting.
bool pollEvent(Event& event);
// As pollEvent, waiting up to `milliseconds` for one.
bool waitEvent(Event& event, int milliseconds);

// Whether the keyboard itself holds the key down now, also while another program's window has it; false where
// the platform cannot tell.
bool keyHeldOnKeyboard(Key key);

// Whether a display to show windows on was reached (false before the first window, and where none was found).
bool displayReached();

// Whether the display was lost (see EventType::DisplayLost); from then on the window functions do nothing.
bool displayLost();

// --- The clock -------------------------------------------------------------------------------------------------

// A free-running millisecond count, as wide as the platform keeps it; the stand-in takes its low 32 bits.
std::uint64_t milliseconds();

// --- The audio stream ------------------------------------------------------------------------------------------

enum class SampleType { U8, S16, S32, F32 };

struct AudioFormat {
    SampleType type = SampleType::S16;
    std::uint32_t rate = 44100;
    int channels = 2;
    std::uint32_t bufferFrames = 2048;  // the frames of one callback
    std::size_t frameBytes() const {
        return (type == SampleType::U8 ? 1u : type == SampleType::S16 ? 2u : 4u) * static_cast<std::size_t>(channels);
    }
    bool operator==(const AudioFormat&) const = default;
};

// Fills the whole span with samples in the stream's format. Runs on the device's own thread and must never wait.
using AudioCallback = void (*)(void* userdata, std::span<std::byte> samples);

struct AudioStream;

// Opens a stream in exactly this format (the platform converts to what the hardware takes), paused. Null when
// none can be opened, with the reason in `error`.
AudioStream* openAudioStream(const AudioFormat& format, AudioCallback callback, void* userdata, std::string& error);
void startAudioStream(AudioStream* stream);
void pauseAudioStream(AudioStream* stream);
// While locked, the callback does not run (a lock is held only for a few assignments).
void lockAudioStream(AudioStream* stream);
void unlockAudioStream(AudioStream* stream);
// Stops the stream; the callback has returned for the last time when this returns.
void closeAudioStream(AudioStream* stream);

struct AudioStreamCloser {
    void operator()(AudioStream* stream) const { closeAudioStream(stream); }
};
using OwnedAudioStream = std::unique_ptr<AudioStream, AudioStreamCloser>;

// --- Sounds the platform plays by itself -----------------------------------------------------------------------

// Where the platform decodes and plays a sound file by itself (a browser page that decoded the soundtrack with
// the browser's own decoder), the wave device hands the file to it instead of reading it. Null everywhere else.
struct PlatformSound;
PlatformSound* openPlatformSound(const std::string& file);
void playPlatformSound(PlatformSound* sound);
bool platformSoundEnded(const PlatformSound* sound);
void closePlatformSound(PlatformSound* sound);

}  // namespace orvanth::platform::device

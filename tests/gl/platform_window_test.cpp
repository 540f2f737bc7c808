// Windows of the platform stand-in on a real display: creation and its messages, the full-screen pop-up and the
// display mode, destruction, the key state, and pixel formats.
#include <epoxy/gl.h>

#include <csignal>

#include <string>

#include "host/display_mode.h"
#include "tests/support/demo_window_fixture.h"

namespace orvanth::test {
namespace {

// Registers the class on every call and does not look at the result, since an earlier test in the
// same process may have registered it already. What counts is the handle returned, which each
// caller asserts.
HWND createRecordingWindow(DWORD style, int width, int height) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = recordingWindowProc;
    windowClass.lpszClassName = kRecordingClass;
    RegisterClassExA(&windowClass);
    // Creation messages arrive while CreateWindowExA is still running, so the record has to be
    // emptied before the call; emptying it afterwards would lose them.
    dispatched.clear();
    return CreateWindowExA(0, kRecordingClass, kRecordingClass, style, 0, 0, width, height, nullptr, nullptr,
                           nullptr, nullptr);
}

TEST(PlatformWindow, CreationMessagesReachTheWindowProcedure) {
    HWND window = createRecordingWindow(WS_POPUP | WS_VISIBLE, 48, 32);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(messagesOnly(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SIZE}));
    // The last recorded message is the WM_SIZE that ends the list above, so these two checks
    // depend on that order.
    EXPECT_EQ(dispatched.back().wParam, SIZE_RESTORED);
    // For 48 x 32 the packed value is 48 + 32 * 65536 = 2097200.
    EXPECT_EQ(dispatched.back().lParam, 48 | (32 << 16)) << "width in the low word, height in the high word";
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 48);
    EXPECT_EQ(rect.bottom - rect.top, 32);
    DestroyWindow(window);
}

// Without WS_VISIBLE the sequence stops after the two creation messages; showing, activation and
// size belong to a visible window.
TEST(PlatformWindow, HiddenWindowGetsNoShowOrSizeMessages) {
    HWND window = createRecordingWindow(WS_POPUP, 16, 16);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(messagesOnly(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    DestroyWindow(window);
}

// One way for a window procedure to turn down its own creation, with the messages it must have
// seen by the time creation has failed.
struct RefusalCase {
    const char* what;
    UINT refusedMessage;
    LRESULT refusal;
    std::vector<UINT> expectedMessages;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's text in
// place of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class PlatformWindowRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A window procedure is a plain function and cannot capture the test parameter, so the case
// reaches it through these two variables. They must be set before CreateWindowExA, which already
// calls the procedure.
LRESULT refusal = 0;
UINT refusedMessage = 0;

LRESULT CALLBACK refusingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the refusal is decided, so the refused message itself appears in the
    // expected list.
    dispatched.push_back(DispatchedMessage{message, wParam, lParam, 0});
    if (message == refusedMessage) return refusal;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_P(PlatformWindowRefusal, LeavesNoWindow) {
    // Both cases use the same class name and procedure, so it does not matter which of them
    // registered the class; only these two values tell them apart.
    refusal = GetParam().refusal;
    refusedMessage = GetParam().refusedMessage;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.lpfnWndProc = refusingWindowProc;
    windowClass.lpszClassName = "Orvanth refusing window";
    RegisterClassExA(&windowClass);
    dispatched.clear();
    EXPECT_EQ(CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(messagesOnly(), GetParam().expectedMessages);
}

// A refused WM_NCCREATE ends creation at once with nothing further sent. A refused WM_CREATE comes
// later, when the window already exists for its procedure, so WM_DESTROY and WM_NCDESTROY must
// follow.
INSTANTIATE_TEST_SUITE_P(
    Procedures, PlatformWindowRefusal,
    ::testing::Values(RefusalCase{"WM_NCCREATE answered FALSE", WM_NCCREATE, FALSE, {WM_NCCREATE}},
                      RefusalCase{"WM_CREATE answered -1",
                                  WM_CREATE,
                                  -1,
                                  {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}}));

// A stop signal that comes before SDL's video has started, while nothing would catch it but the stand-in, is kept
// and closes the first window to open, so the program still ends through its window procedure (status 18).
TEST(PlatformWindow, AStopSignalBeforeAnyWindowClosesTheFirstOne) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // raise returns only after the handler has run, so the signal has been taken before the
        // window is created.
        ASSERT_EQ(raise(signal), 0);
        HWND window = createRecordingWindow(WS_POPUP, 16, 16);
        ASSERT_NE(window, nullptr);
        MSG message{};
        // PeekMessageA does not wait, so the loop is bounded: if WM_QUIT never comes, the test
        // fails after 100 polls and does not hang.
        for (int poll = 0; poll < 100 && message.message != WM_QUIT; ++poll) {
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageA(&message);
        }
        EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(message.wParam, 18u);
        // WM_CLOSE ahead of the destruction pair shows that the signal went through the window
        // procedure and did not tear the window down directly.
        EXPECT_EQ(messagesOnly(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST(PlatformWindow, UnknownClassMakesNoWindow) {
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST(PlatformWindow, DemoWindowCoversTheScreenInTheRequestedModeWhereOffered) {
    // The mode is switched before the window is made, so the window and the screen metrics below
    // both refer to the size after the switch.
    host::switchDisplayMode();
    HWND window = host::createDemoWindow(GetModuleHandleA(nullptr));
    ASSERT_NE(window, nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // The test display is 1280 x 720, which offers the mode the demo asks for; elsewhere the desktop's size.
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    DestroyWindow(window);
}

TEST(PlatformDisplay, KeepsOfferedModesAndRefusesOthers) {
    // The current screen size serves as the request that must be accepted, so the test does not
    // depend on one particular display.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    DEVMODEA request{};
    request.dmSize = sizeof(DEVMODEA);
    request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = static_cast<DWORD>(width);
    request.dmPelsHeight = static_cast<DWORD>(height);
    EXPECT_EQ(ChangeDisplaySettingsA(&request, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // One pixel wider is a mode the display should not offer, for example 1281 x 720 on a 1280 x
    // 720 screen.
    request.dmPelsWidth += 1;
    EXPECT_EQ(ChangeDisplaySettingsA(&request, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    // A null request goes back to the desktop's own mode, which also undoes the full-screen
    // request for the tests that follow.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(DemoWindowTest, DestroyedWindowTakesNothingAndDrawingGoesNowhere) {
    // A message is taken from the queue while the window is alive and dispatched only after its
    // destruction, the way a message loop can be left holding one.
    PostMessageA(window, WM_USER, 0, 0);
    MSG stale{};
    ASSERT_TRUE(PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(DestroyWindow(window));
    // Destruction sends messages of its own; they are cleared so that the emptiness check covers
    // only what comes afterwards.
    dispatched.clear();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(DispatchMessageA(&stale), 0);
    EXPECT_TRUE(dispatched.empty()) << "nothing reaches the procedure of a destroyed window";
    EXPECT_EQ(GetDC(window), nullptr);
    RECT rect{};
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(SwapBuffers(dc));

    // The context made for the window stays usable, so a frame drawn after the destruction does no harm.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GetAsyncKeyState: bit 15 while the key is down, bit 0 when it was pressed since the previous query.
struct KeyCase {
    // The text shown for the case when it fails.
    const char* what;
    std::vector<bool> eventsBeforeFirstQuery;  // true: pressed, false: released
    // Reading the key clears bit 0, so two queries in a row tell the held state from the press: a
    // held key gives 0x8001, then 0x8000.
    SHORT firstQuery;
    SHORT secondQuery;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

// Joins the fixture that owns the window with the test parameter, since key events need a window
// to go to.
class PlatformKeyState : public DemoWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PlatformKeyState, ReportsDownAndPressedSinceTheLastQuery) {
    // All events go in before the first query, so a press and its release can both fall between
    // two readings.
    for (bool down : GetParam().eventsBeforeFirstQuery) pushKey(SDL_SCANCODE_ESCAPE, down);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), GetParam().firstQuery);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), GetParam().secondQuery);
}

// SHORT is signed, so this is -32767. Without the cast the constant would be the int 32769 and
// never equal a returned value.
constexpr SHORT kDownAndPressed = static_cast<SHORT>(0x8001);
constexpr SHORT kDown = static_cast<SHORT>(0x8000);

// A tap leaves only bit 0, giving 1 and then 0. A repeated press without a release reads the same
// as a single one.
INSTANTIATE_TEST_SUITE_P(Sequences, PlatformKeyState,
                         ::testing::Values(KeyCase{"untouched", {}, 0, 0},
                                           KeyCase{"pressed and held", {true}, kDownAndPressed, kDown},
                                           KeyCase{"pressed and released between queries", {true, false}, 1, 0},
                                           KeyCase{"auto-repeat while held", {true, true}, kDownAndPressed, kDown}));

TEST_F(DemoWindowTest, OtherKeysDoNotCountAsEscape) {
    pushKey(SDL_SCANCODE_SPACE, true);
    pushKey(SDL_SCANCODE_F4, true);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_TRUE(IsWindow(window)) << "F4 without Alt is not a close command";
}

TEST_F(DemoWindowTest, PixelFormatIsSetOnceAndOnlyForGLRgbaRequests) {
    PIXELFORMATDESCRIPTOR colourIndex{};
    colourIndex.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    colourIndex.dwFlags = PFD_SUPPORT_OPENGL;
    colourIndex.iPixelType = 1;  // colour-index
    EXPECT_EQ(ChoosePixelFormat(dc, &colourIndex), 0);
    // The zeroed pixel type already means RGBA, so unlike the request above this one lacks
    // PFD_SUPPORT_OPENGL.
    PIXELFORMATDESCRIPTOR gdiOnly{};
    gdiOnly.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    gdiOnly.dwFlags = PFD_DRAW_TO_WINDOW;
    EXPECT_EQ(ChoosePixelFormat(dc, &gdiOnly), 0);
    EXPECT_FALSE(SetPixelFormat(dc, 2, nullptr)) << "the window has its format already";
}

TEST_F(DemoWindowTest, NewContextIsNotMadeCurrentUntilAskedTo) {
    HGLRC current = wglGetCurrentContext();
    ASSERT_NE(current, nullptr);
    HGLRC second = wglCreateContext(dc);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), current);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), platform::sdl::sdlContextOf(platform::deviceContextOf(current)));
    ASSERT_TRUE(wglMakeCurrent(dc, second));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), platform::sdl::sdlContextOf(platform::deviceContextOf(second)));
}

}  // namespace
}  // namespace orvanth::test

#include "tests/support/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>


namespace orvanth::test {

namespace {

// Errors are expected here: a window may go away between the listing of the root's children and a question about
// it (a program's probe window, one closing), and Xlib's default answer to the error that brings is to end the
// whole test process, which then never stops its display server. The calls that meet one fail instead.
int expectedError(Display*, XErrorEvent*) { return 0; }

// A connection to the display for the length of a question, with errors answered as above.
class DisplayConnection {
public:
    explicit DisplayConnection(const std::string& name)
        : previous_(XSetErrorHandler(expectedError)), display_(XOpenDisplay(name.c_str())) {}
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    ~DisplayConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
        XSetErrorHandler(previous_);
    }
    explicit operator bool() const { return display_ != nullptr; }
    Display* get() const { return display_; }

private:
    XErrorHandler previous_;
    Display* display_;
};

DisplayConnection connect(const std::string& name) { return DisplayConnection(name); }

std::optional<std::string> titleOf(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
    // Copied because the buffer belongs to Xlib and goes back through XFree.
    std::string title = name;
    XFree(name);
    return title;
}

// Pixel channels of a 24- or 32-bit TrueColor image, from its masks.
int channel(unsigned long pixel, unsigned long mask) {
    // Moves the mask down to bit 0 and counts the steps: pixel 0x123456 with mask 0xff00 gives
    // shift 8 and mask 0xff, so 0x34 = 52. The test for 0 keeps an empty mask from looping
    // forever.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<int>((pixel >> shift) & mask);
}

std::optional<ScreenWindow> findMappedWindowMatching(const std::string& displayName,
                                                    bool (*matches)(const std::string& title, const std::string& wanted),
                                                    const std::string& wanted) {
    DisplayConnection display = connect(displayName);
    if (!display) return std::nullopt;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<ScreenWindow> found;
    // XQueryTree lists children from the bottom of the stack to the top, so of several matches the
    // lowest one is returned.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display.get(), children[i], &attributes) == 0) continue;
        if (attributes.map_state != IsViewable) continue;
        const std::optional<std::string> title = titleOf(display.get(), children[i]);
        if (!title || !matches(*title, wanted)) continue;
        found = ScreenWindow{children[i], attributes.x, attributes.y, attributes.width, attributes.height, *title};
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

std::optional<ScreenWindow> findMappedWindow(const std::string& display, const std::string& title) {
    return findMappedWindowMatching(
        display, [](const std::string& found, const std::string& wanted) { return found == wanted; }, title);
}

std::optional<ScreenWindow> findMappedWindowTitled(const std::string& display, const std::string& prefix) {
    return findMappedWindowMatching(
        display, [](const std::string& found, const std::string& wanted) { return found.starts_with(wanted); },
        prefix);
}

bool requestWindowClose(const std::string& displayName, unsigned long window) {
    DisplayConnection display = connect(displayName);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs: the protocol atom first, then the timestamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. A nonzero status
    // tells that the event was sent, not that the window has closed.
    const Status sent = XSendEvent(display.get(), window, False, NoEventMask, &event);
    XSync(display.get(), False);
    return sent != 0;
}

Screenshot takeScreenshot(const std::string& displayName) {
    DisplayConnection display = connect(displayName);
    if (!display) return {};
    XWindowAttributes attributes;
    const Window root = DefaultRootWindow(display.get());
    XGetWindowAttributes(display.get(), root, &attributes);
    XImage* image = XGetImage(display.get(), root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Screenshot shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.reserve(static_cast<std::size_t>(shot.width * shot.height));
    // Rows from the top, left to right, is the order Screenshot::at relies on for its index y *
    // width + x.
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.pixels.push_back(Rgb{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                      channel(pixel, image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return shot;
}

}  // namespace orvanth::test

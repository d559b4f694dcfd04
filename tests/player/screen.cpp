/*
 * Wraps one Xlib connection to show a test what is on screen and to act on it as a person would.
 * The constructor sets up thread support and a quiet error handler once per process, then opens
 * the display. Lookups walk the root window's viewable children with forEachShown and match them
 * by title through nameOf. Pixel reads copy parts of the root window. Clicks and key taps are sent
 * as XTest fake events and flushed.
 */
#include "screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <mutex>

namespace player {
namespace {

std::string nameOf(Display* display, Window window) {
    char* name = nullptr;
    // A window without a name yields an empty string, which matches no title searched for.
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return {};
    std::string out(name);
    XFree(name);
    return out;
}

// The viewable children of the root window.
template <typename Visit>
void forEachShown(Display* display, Visit visit) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            visit(children[i]);
    }
    if (children != nullptr) XFree(children);
}

// A window may go between being listed and being looked at, as the game's does when it ends:
// the failed request then reports nothing, where Xlib's own handler would end the test.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

Screen::Screen(const std::string& display) {
    static std::once_flag threads;
    // XInitThreads has to come before any other Xlib call, and the error handler is process-wide,
    // so both run once however many screens are opened.
    std::call_once(threads, [] {
        XInitThreads();
        XSetErrorHandler(ignoreErrors);
    });
    display_ = XOpenDisplay(display.c_str());
}

Screen::~Screen() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<QPoint> Screen::findWindow(const std::string& title) {
    std::optional<QPoint> found;
    forEachShown(display_, [&](Window window) {
        // The first matching window in stacking order wins; later windows with the same title are
        // passed over.
        if (found || nameOf(display_, window) != title) return;
        int x = 0, y = 0;
        Window child = 0;
        // Turns the window's own origin into root coordinates, the point its inside starts at.
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        found = QPoint(x, y);
    });
    return found;
}

int Screen::shownWindows() {
    int count = 0;
    forEachShown(display_, [&](Window) { ++count; });
    return count;
}

std::uint32_t Screen::pixel(QPoint at) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    // Keeps only the low 24 bits, so a pixel read as 0xff336699 comes back as 0x336699; a failed
    // read returns 0, the same as black.
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return value;
}

QImage Screen::grab(QRect area) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(),
                              static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return out;
}

void Screen::click(QPoint at, Button button, std::chrono::milliseconds hold) {
    // Screen -1 moves the pointer on the current screen.
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    // The delay argument makes the server hold the release back by `hold` milliseconds.
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False,
                         static_cast<unsigned long>(hold.count()));
    XFlush(display_);
}

bool Screen::focus(const std::string& title) {
    bool found = false;
    forEachShown(display_, [&](Window window) {
        if (found || nameOf(display_, window) != title) return;
        found = true;
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    });
    // Waits for the server to take the focus request before returning.
    XSync(display_, False);
    return found;
}

void Screen::tap(unsigned long keysym) {
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    // Sends both events without waiting for the server to handle them.
    XFlush(display_);
}

}  // namespace player

/*
 * Each Keyboard opens its own X connection and sends synthetic key presses through the XTest
 * extension; focus hands the input focus to a titled top-level window first, so that tap's events
 * reach it. When the connection fails, every call does nothing.
 */
#include "keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace a11y {

Keyboard::Keyboard(const std::string& display) { display_ = XOpenDisplay(display.c_str()); }

Keyboard::~Keyboard() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool Keyboard::focus(const std::string& title) {
    if (display_ == nullptr) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    // Only the root window's direct children are searched, and the loop stops at the first
    // viewable one whose title matches exactly.
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        // Unmapped windows and ones with no name are skipped before any title is compared.
        if (XGetWindowAttributes(display_, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || XFetchName(display_, children[i], &name) == 0)
            continue;
        found = name != nullptr && title == name;
        if (name != nullptr) XFree(name);
        if (found) XSetInputFocus(display_, children[i], RevertToParent, CurrentTime);
    }
    if (children != nullptr) XFree(children);
    // XSync waits until the server has handled the focus change before the result is returned.
    XSync(display_, False);
    return found;
}

void Keyboard::tap(unsigned long keysym, bool shift) {
    if (display_ == nullptr) return;
    // Keysyms become keycodes of the current mapping, and Shift goes down before the key and up
    // after it.
    const KeyCode shiftKey = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    if (shift) XTestFakeKeyEvent(display_, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftKey, False, CurrentTime);
    // XFlush sends the events without waiting for the server to handle them.
    XFlush(display_);
}

}  // namespace a11y

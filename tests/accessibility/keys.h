#pragma once

#include <string>

struct _XDisplay;

namespace a11y {

// A keyboard on an X server: key presses sent through XTest to the window that has the input
// focus, as a person's keys reach it.
class Keyboard {
public:
    explicit Keyboard(const std::string& display);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Gives the input focus to the shown window with this title, as a window manager does
    // when the window is chosen; false when there is no such window.
    bool focus(const std::string& title);
    // Presses and releases the key of this keysym (X11/keysymdef.h), with Shift held if asked.
    void tap(unsigned long keysym, bool shift = false);

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace a11y

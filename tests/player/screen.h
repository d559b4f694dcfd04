#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct _XDisplay;

namespace player {

// One connection to an X server: what a person sees on the screen and does with the mouse.
// Coordinates are the screen's. Each thread uses a connection of its own.
class Screen {
public:
    explicit Screen(const std::string& display);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool connected() const { return display_ != nullptr; }

    // The top-left corner of the inside of the shown window with this title.
    std::optional<QPoint> findWindow(const std::string& title);
    // Windows shown directly on the desktop: the game's own, and any message box it opens.
    int shownWindows();

    std::uint32_t pixel(QPoint at);  // 0xRRGGBB
    QImage grab(QRect area);

    enum Button { Left = 1, Middle = 2, Right = 3 };
    // Moves the pointer there and presses the button, released `hold` later (the X server holds
    // the release back); returns at once.
    void click(QPoint at, Button button = Left, std::chrono::milliseconds hold = {});

    // Gives the input focus to the shown window with this title, as a window manager does when
    // the window is chosen; false when there is no such window.
    bool focus(const std::string& title);
    // Presses and releases the key of this keysym (X11/keysymdef.h).
    void tap(unsigned long keysym);

private:
    _XDisplay* display_ = nullptr;
};

}  // namespace player

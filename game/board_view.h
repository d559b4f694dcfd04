#pragma once

#include <string_view>

#include "media/catalogue.h"

namespace game {

// The controls the game drives.
enum class Control { Image1, Image2, Image3, Image4, Label1, Label2, Image5, Button1, Button2 };

// Everything the game does to the window. Changes show on screen only at the next pump or when
// control returns to the event loop.
class BoardView {
public:
    virtual ~BoardView() = default;

    virtual void setPicture(Control control, const media::Item& picture) = 0;
    virtual void show(Control control) = 0;
    virtual void hide(Control control) = 0;
    virtual void setText(Control label, std::string_view utf8) = 0;
    virtual void setStatusSize(int points) = 0;
    virtual void enable(Control control) = 0;
    virtual void disable(Control control) = 0;
    // Dispatches every pending event, player input included; handlers run nested inside it.
    virtual void pump() = 0;
};

}  // namespace game

#pragma once

#include <QPoint>

// Points of the main window, in its client coordinates, as a player aims at them.
namespace support::layout {

// Inside each quarter, away from the index line's box.
inline constexpr QPoint inRed{150, 190}, inBlue{280, 190}, inYellow{150, 320}, inGreen{280, 320};
// The middle of each button.
inline constexpr QPoint start{64 + 37, 472 + 12}, judge{184 + 37, 472 + 12},
    end{304 + 37, 472 + 12};

}  // namespace support::layout

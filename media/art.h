#pragma once

#include <array>

#include "bitmap.h"

namespace media {

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb green{0, 255, 0};

// The sixteen classic display colours; the pictures draw only with these.
// clang-format off
inline constexpr std::array<Rgb, 16> basicColours{{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// clang-format on

// Where the board's centre lies within a quarter's picture.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

inline constexpr int quarterSize = 200;
inline constexpr int faceSize = 400;
inline constexpr int iconSize = 32;

// The pictures are drawn from their geometry, at the design's size times `scale` (rounded), so
// that a screen with more pixels per point gets as many: at a scale of 1 they are the stored
// pictures.

// A quarter disc of radius 200 around the given corner, on black.
Raster quarter(Corner centre, Rgb colour, double scale = 1.0);

Raster smilingFace(double scale = 1.0);
Raster glumFace(double scale = 1.0);

// The icon's design, in its 32 pixels: a disc of the four colours on black.
inline constexpr double iconCentre = 16;
inline constexpr double iconRadius = 14;
struct IconQuarter {
    Rgb colour;
    bool right, bottom;
};
inline constexpr std::array<IconQuarter, 4> iconQuarters{{
    {red, false, false},
    {blue, true, false},
    {yellow, false, true},
    {green, true, true},
}};

// The program's own icon: the design in the sixteen colours.
Raster iconArt();

}  // namespace media

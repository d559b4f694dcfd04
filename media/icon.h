#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace media {

// The desktop's icon: the program icon's design at any size, for the icon theme.
inline constexpr std::array<int, 7> themeIconSizes{16, 24, 32, 48, 64, 128, 256};

// The design drawn `size` pixels square with anti-aliased edges: RGBA, 8 bits each, straight
// (not premultiplied) alpha, rows top first.
std::vector<std::uint8_t> themeIcon(int size);

// The design as an SVG document.
std::string themeIconSvg();

}  // namespace media

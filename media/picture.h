#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>

namespace media {

// Decodes a headerless device-independent bitmap; a null image when it cannot be read.
QImage decodePicture(std::span<const std::uint8_t> dib);

// The named picture drawn from its geometry with `ratio` device pixels to each of its pixels,
// and tagged with that ratio; a null image when no picture has that name (letter case aside).
QImage drawPicture(std::string_view name, double ratio);

}  // namespace media

/*
 * Makes QImages two ways: decodePicture wraps a stored DIB in a BMP file for Qt's reader, and
 * drawPicture redraws a named picture at a device pixel ratio from the drawings table, whose names
 * and designs match the stored ones.
 */
#include "picture.h"

#include <cstring>
#include <functional>

#include "media/art.h"
#include "media/bitmap.h"
#include "media/catalogue.h"

namespace media {
namespace {

struct Drawing {
    std::string_view name;
    std::function<Raster(double scale)> draw;
};

std::function<Raster(double)> quarterIn(Corner centre, Rgb colour) {
    return [=](double scale) { return quarter(centre, colour, scale); };
}

// The same designs the stored pictures are made from.
const Drawing drawings[] = {
    {"QUAUTER1", quarterIn(Corner::BottomRight, white)},
    {"QUAUTER11", quarterIn(Corner::BottomRight, red)},
    {"QUAUTER2", quarterIn(Corner::BottomLeft, white)},
    {"QUAUTER22", quarterIn(Corner::BottomLeft, blue)},
    {"QUAUTER3", quarterIn(Corner::TopRight, white)},
    {"QUAUTER33", quarterIn(Corner::TopRight, yellow)},
    {"QUAUTER4", quarterIn(Corner::TopLeft, white)},
    {"QUAUTER44", quarterIn(Corner::TopLeft, green)},
    {"SMILE", smilingFace},
    {"BAD", glumFace},
};

QImage toImage(const Raster& raster) {
    static_assert(sizeof(Rgb) == 3);
    QImage image(raster.width, raster.height, QImage::Format_RGB888);
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(image.scanLine(y), &raster.pixels[std::size_t(y) * std::size_t(raster.width)],
                    std::size_t(raster.width) * sizeof(Rgb));
    return image;
}

}  // namespace

QImage decodePicture(std::span<const std::uint8_t> dib) {
    Bytes file = bmpFile(dib);
    return QImage::fromData(file.data(), int(file.size()), "BMP");
}

QImage drawPicture(std::string_view name, double ratio) {
    for (const Drawing& drawing : drawings) {
        if (!sameIgnoringCase(drawing.name, name)) continue;
        QImage image = toImage(drawing.draw(ratio));
        // With the ratio set, Qt lays the image out at its design size: at ratio 2 a 400-pixel
        // quarter takes 200 logical pixels.
        image.setDevicePixelRatio(ratio);
        return image;
    }
    return {};
}

}  // namespace media

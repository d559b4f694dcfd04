#include "art.h"

#include <cmath>

namespace media {
namespace {

// Shapes are sampled at pixel centres, with no anti-aliasing. At a scale above 1 a picture has
// more pixels, each sampled at its own centre in the design's coordinates, so edges step by one
// of the finer pixels; at a scale of 1 the arithmetic is exactly that of the design's pixels.
struct Sampler {
    double scale = 1.0;
    double at(int pixel) const { return (pixel + 0.5) / scale; }
};

int scaled(int size, double scale) { return int(std::lround(size * scale)); }

bool inEllipse(double u, double v, double cx, double cy, double rx, double ry) {
    double du = (u - cx) / rx;
    double dv = (v - cy) / ry;
    return du * du + dv * dv <= 1.0;
}

bool inDisc(double u, double v, double cx, double cy, double r) {
    return inEllipse(u, v, cx, cy, r, r);
}

// Paints the colour where the shape, given a point in the design's coordinates, holds.
template <typename Shape>
void paint(Raster& raster, Sampler s, Rgb colour, Shape inside) {
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            if (inside(s.at(x), s.at(y))) raster.at(x, y) = colour;
}

// The face's disc with two upright oval eyes.
Raster faceWithEyes(Sampler s, Rgb skin, Rgb eyes) {
    Raster face(scaled(faceSize, s.scale), scaled(faceSize, s.scale), black);
    paint(face, s, skin, [](double u, double v) { return inDisc(u, v, 200, 200, 200); });
    paint(face, s, eyes, [](double u, double v) {
        return inEllipse(u, v, 140, 145, 22, 40) || inEllipse(u, v, 260, 145, 22, 40);
    });
    return face;
}

}  // namespace

Raster quarter(Corner corner, Rgb colour, double scale) {
    bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    double cx = right ? quarterSize : 0;
    double cy = bottom ? quarterSize : 0;
    Sampler s{scale};
    Raster picture(scaled(quarterSize, scale), scaled(quarterSize, scale), black);
    paint(picture, s, colour,
          [&](double u, double v) { return inDisc(u, v, cx, cy, quarterSize); });
    return picture;
}

Raster smilingFace(double scale) {
    Sampler s{scale};
    Raster face = faceWithEyes(s, yellow, black);
    // A thin arc of the circle around (200, 190), its lower part only.
    paint(face, s, red, [](double u, double v) {
        double du = u - 200, dv = v - 190;
        double r2 = du * du + dv * dv;
        return r2 >= 118.0 * 118.0 && r2 <= 126.0 * 126.0 && dv > 0.45 * 126.0;
    });
    return face;
}

Raster glumFace(double scale) {
    Sampler s{scale};
    Raster face = faceWithEyes(s, blue, white);
    paint(face, s, black,
          [](double u, double v) { return u >= 130 && u < 270 && v >= 282 && v < 292; });
    return face;
}

Raster iconArt() {
    Raster icon(iconSize, iconSize, black);
    Sampler s;
    for (const IconQuarter& q : iconQuarters)
        paint(icon, s, q.colour, [&](double u, double v) {
            return (u < iconCentre) != q.right && (v < iconCentre) != q.bottom &&
                   inDisc(u, v, iconCentre, iconCentre, iconRadius);
        });
    return icon;
}

}  // namespace media

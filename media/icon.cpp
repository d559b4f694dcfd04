#include "icon.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "art.h"

namespace media {
namespace {

// The disc's board is a black square with slightly rounded corners.
constexpr double cornerRadius = 3;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied while summed
};

// The design's colour at a point of its 32 x 32 square; transparent outside the board.
Rgba colourAt(double u, double v) {
    double du = std::max({cornerRadius - u, 0.0, u - (iconSize - cornerRadius)});
    double dv = std::max({cornerRadius - v, 0.0, v - (iconSize - cornerRadius)});
    bool onBoard = u >= 0 && u <= iconSize && v >= 0 && v <= iconSize &&
                   du * du + dv * dv <= cornerRadius * cornerRadius;
    if (!onBoard) return {};
    double eu = u - iconCentre, ev = v - iconCentre;
    if (eu * eu + ev * ev > iconRadius * iconRadius) return {0, 0, 0, 1};
    for (const IconQuarter& q : iconQuarters)
        if ((eu >= 0) == q.right && (ev >= 0) == q.bottom)
            return {q.colour.r / 255.0, q.colour.g / 255.0, q.colour.b / 255.0, 1};
    return {};
}

// A pixel's colour as the mean of a grid of samples across it.
Rgba coverage(int x, int y, int size) {
    constexpr int grid = 16;
    double unit = double(iconSize) / size;
    Rgba sum;
    for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i) {
            Rgba c = colourAt((x + (i + 0.5) / grid) * unit, (y + (j + 0.5) / grid) * unit);
            sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
        }
    return sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (grid * grid)}
                     : Rgba{};
}

std::uint8_t byte(double unit) { return static_cast<std::uint8_t>(std::lround(unit * 255)); }

std::string hex(Rgb c) {
    std::ostringstream out;
    out << '#' << std::hex << std::setfill('0');
    for (int channel : {c.r, c.g, c.b}) out << std::setw(2) << channel;
    return out.str();
}

// A quarter as a path: from the centre out along its horizontal edge, round the rim to its
// vertical edge (clockwise for the top-left and bottom-right quarters), and back.
std::string quarterPath(const IconQuarter& q) {
    double c = iconCentre, r = iconRadius;
    std::ostringstream out;
    out << "  <path d=\"M" << c << ' ' << c << " H" << (q.right ? c + r : c - r) << " A" << r << ' '
        << r << " 0 0 " << (q.right == q.bottom ? 1 : 0) << ' ' << c << ' '
        << (q.bottom ? c + r : c - r) << " Z\" fill=\"" << hex(q.colour) << "\"/>\n";
    return out.str();
}

}  // namespace

std::vector<std::uint8_t> themeIcon(int size) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba c = coverage(x, y, size);
            pixels.insert(pixels.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
        }
    return pixels;
}

std::string themeIconSvg() {
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << iconSize << "\" height=\""
        << iconSize << "\" viewBox=\"0 0 " << iconSize << ' ' << iconSize << "\">\n"
        << "  <rect width=\"" << iconSize << "\" height=\"" << iconSize << "\" rx=\""
        << cornerRadius << "\" fill=\"" << hex(black) << "\"/>\n";
    for (const IconQuarter& q : iconQuarters) svg << quarterPath(q);
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace media

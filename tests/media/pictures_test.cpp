/*
 * Checks the embedded pictures at two levels. Each stored item is a bare DIB: a 40-byte info
 * header, an optional palette and bottom-up rows. The Dib suite checks these field by field before
 * decoding the item with media::decodePicture. Decoded quarters are probed at fixed pixels against
 * a disc of radius 200 on one corner, and faces are checked by colour set, mirror symmetry and
 * shape scans. The second group drives media::drawPicture and reuses the quarters table: at ratio
 * 1 it must give the stored pixels, and above 1 it must give the device's size, the same colours
 * and edges that step per device pixel.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "le.h"
#include "media/embedded.h"
#include "media/picture.h"

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& name) {
    return media::embedded().find(name).bytes;
}

// The null check is non-fatal, so a failed decode is reported and the caller's own checks still
// run.
QImage picture(const std::string& name) {
    QImage image = media::decodePicture(bytesOf(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

// Alpha is forced to opaque so that pixels compare equal to the colour constants whatever alpha
// the decoder leaves.
std::set<QRgb> coloursIn(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) | 0xff000000);
    return colours;
}

constexpr QRgb black = 0xff000000, white = 0xffffffff, red = 0xffff0000, blue = 0xff0000ff,
               yellow = 0xffffff00, green = 0xff00ff00;

// size is both width and height in pixels, bits the bits per pixel, and colours the palette entry
// count, with 0 for no palette.
struct DibCase {
    const char* name;
    int size;
    std::uint32_t bits;
    std::uint32_t colours;
};

// Lets gtest print a case by its item name instead of its raw bytes.
void PrintTo(const DibCase& c, std::ostream* os) { *os << c.name; }

const DibCase dibs[] = {
    {"QUAUTER1", 200, 8, 256},  {"QUAUTER11", 200, 8, 256}, {"QUAUTER2", 200, 8, 256},
    {"QUAUTER22", 200, 8, 256}, {"QUAUTER3", 200, 8, 256},  {"QUAUTER33", 200, 8, 256},
    {"QUAUTER4", 200, 8, 256},  {"QUAUTER44", 200, 8, 256}, {"SMILE", 400, 24, 0},
    {"BAD", 400, 24, 0},
};

class Dib : public testing::TestWithParam<DibCase> {};

TEST_P(Dib, HeaderDescribesBottomUpUncompressedRows) {
    auto [name, size, bits, colours] = GetParam();
    auto b = bytesOf(name);
    // Rows are padded to a multiple of 4 bytes. At 200 × 8 bits a row is 200 bytes, giving 40000
    // image bytes and 40 + 1024 + 40000 = 41064 in all; at 400 × 24 bits it is 1200 bytes, giving
    // 480040 in all.
    std::uint32_t stride = (size * bits / 8 + 3) / 4 * 4;
    std::uint32_t image = stride * std::uint32_t(size);
    // The item holds only the info header, palette and rows: there is no file header and nothing
    // trails the rows.
    ASSERT_EQ(b.size(), 40 + 4 * colours + image);
    // Fields in BITMAPINFOHEADER order: header size, width, height, planes, bit count, compression
    // (0 is uncompressed RGB), image size, two resolution fields, colours used and colours
    // important.
    EXPECT_EQ(u32(b, 0), 40u);
    EXPECT_EQ(s32(b, 4), size);
    EXPECT_EQ(s32(b, 8), size);  // positive: bottom row first
    EXPECT_EQ(u16(b, 12), 1u);
    EXPECT_EQ(u16(b, 14), bits);
    EXPECT_EQ(u32(b, 16), 0u);
    EXPECT_EQ(u32(b, 20), image);
    EXPECT_EQ(u32(b, 24), 3780u);
    EXPECT_EQ(u32(b, 28), 3780u);
    EXPECT_EQ(u32(b, 32), colours);
    EXPECT_EQ(u32(b, 36), 0u);
    QImage decoded = picture(name);
    EXPECT_EQ(decoded.width(), size);
    EXPECT_EQ(decoded.height(), size);
}

INSTANTIATE_TEST_SUITE_P(All, Dib, testing::ValuesIn(dibs),
                         [](const auto& p) { return std::string(p.param.name); });

struct QuarterCase {
    const char* name;
    bool centreRight;   // the board's centre is at the picture's right edge
    bool centreBottom;  // ... at its bottom edge
    QRgb colour;
};

void PrintTo(const QuarterCase& c, std::ostream* os) { *os << c.name; }

// Each corner has a white item and a coloured one; the flags say which picture edges the board's
// centre lies on.
const QuarterCase quarters[] = {
    {"QUAUTER1", true, true, white},   {"QUAUTER11", true, true, red},
    {"QUAUTER2", false, true, white},  {"QUAUTER22", false, true, blue},
    {"QUAUTER3", true, false, white},  {"QUAUTER33", true, false, yellow},
    {"QUAUTER4", false, false, white}, {"QUAUTER44", false, false, green},
};

// Pixels counted away from the board's centre corner: u across, v up or down.
struct Probe {
    // A probe is in when the pixel's centre lies within 200 of the centre corner: (199,13) sits at
    // 199.5 and 13.5, squared distance 39982.5 < 40000, so in; (199,14) gives 40010.5, so out.
    int u, v;
    bool in;
};

// clang-format off
const Probe probes[] = {
    {0, 0, true},                        // touching the centre
    {199, 199, false},                   // far corner
    {199, 0, true},   {0, 199, true},    // where the rim meets the edges
    {199, 13, true},  {199, 14, false},  // along the outer edges, either side of the rim
    {13, 199, true},  {14, 199, false},
    {140, 140, true}, {141, 141, false}, // on the diagonal
    {120, 159, true}, {121, 159, false}, // centre within 0.1 px inside, then outside
    {159, 120, true}, {159, 121, false},
};
// clang-format on

class Quarter : public testing::TestWithParam<QuarterCase> {};

TEST_P(Quarter, IsAQuarterDiscOfRadius200AroundTheBoardCentre) {
    auto [name, right, bottom, colour] = GetParam();
    QImage image = picture(name);
    for (auto [u, v, in] : probes) {
        // Turns the probe's offsets into image coordinates: when the centre is at the right edge,
        // u counts leftward from column 199, and likewise for v from row 199.
        int x = right ? 199 - u : u;
        int y = bottom ? 199 - v : v;
        EXPECT_EQ(image.pixel(x, y) | 0xff000000, in ? colour : black) << "u=" << u << " v=" << v;
    }
}

TEST_P(Quarter, HasOnlyItsColourAndBlack) {
    // Exactly two colours, so there is no anti-aliasing or stray palette entry.
    EXPECT_EQ(coloursIn(picture(GetParam().name)), (std::set<QRgb>{black, GetParam().colour}));
}

INSTANTIATE_TEST_SUITE_P(All, Quarter, testing::ValuesIn(quarters),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Face, SmileIsAYellowDiscWithBlackEyesAndARedUpturnedArc) {
    QImage face = picture("SMILE");
    EXPECT_EQ(coloursIn(face), (std::set<QRgb>{black, yellow, red}));
    // Horizontal mirroring must leave the face unchanged.
    EXPECT_EQ(face, face.mirrored(true, false));
    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}})
        EXPECT_EQ(face.pixel(x, y), black);
    EXPECT_EQ(face.pixel(200, 10), yellow);
    EXPECT_EQ(face.pixel(200, 200), yellow);
    // Eyes: black inside the disc, in the upper half, either side.
    EXPECT_EQ(face.pixel(140, 145), black);
    EXPECT_EQ(face.pixel(260, 145), black);
    // The arc is lowest in the middle: a smile, not a frown.
    auto lowestRed = [&](int x) {
        for (int y = 399; y >= 0; --y)
            if (face.pixel(x, y) == red) return y;
        return -1;
    };
    EXPECT_GT(lowestRed(200), 250);
    // The middle must sit at least 20 rows below the arc at x=110, so the ends curve up.
    EXPECT_GT(lowestRed(200), lowestRed(110) + 20);
}

TEST(Face, BadIsABlueDiscWithWhiteEyesAndAStraightMouth) {
    QImage face = picture("BAD");
    EXPECT_EQ(coloursIn(face), (std::set<QRgb>{black, blue, white}));
    EXPECT_EQ(face, face.mirrored(true, false));
    EXPECT_EQ(face.pixel(0, 0), black);
    EXPECT_EQ(face.pixel(200, 10), blue);
    EXPECT_EQ(face.pixel(140, 145), white);
    EXPECT_EQ(face.pixel(260, 145), white);
    // Black inside the disc's lower part is the mouth: one wide, thin horizontal band.
    int top = 400, bottom = -1, left = 400, rightmost = -1;
    // The window starts below the eyes at row 145, so any black it finds inside the disc belongs
    // to the mouth; the four bounds track its bounding box.
    for (int y = 200; y < 340; ++y)
        for (int x = 100; x < 300; ++x)
            if (face.pixel(x, y) == black) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), rightmost = std::max(rightmost, x);
            }
    EXPECT_LT(bottom - top, 16);
    EXPECT_GT(rightmost - left, 100);
    // The middle row of the box must be black across its whole width, so the band is unbroken.
    for (int x = left; x <= rightmost; ++x)
        EXPECT_EQ(face.pixel(x, (top + bottom) / 2), black) << x;
}

}  // namespace

namespace {

const char* const pictureNames[] = {"QUAUTER1",  "QUAUTER11", "QUAUTER2",  "QUAUTER22", "QUAUTER3",
                                    "QUAUTER33", "QUAUTER4",  "QUAUTER44", "SMILE",     "BAD"};

// At ratio 1 the drawing must reproduce the stored pixels exactly, after both are converted to the
// same format.
TEST(DrawnPicture, AtOneDevicePixelIsTheStoredPicture) {
    for (const char* name : pictureNames) {
        QImage drawn = media::drawPicture(name, 1.0);
        EXPECT_EQ(drawn.devicePixelRatio(), 1.0) << name;
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32),
                  picture(name).convertToFormat(QImage::Format_RGB32))
            << name;
    }
}

// Names match whatever their case; a clip name, an unknown name or an empty one gives a null
// image.
TEST(DrawnPicture, IsFoundByNameWithoutRegardToCaseAndOnlyForPictures) {
    EXPECT_FALSE(media::drawPicture("quauter44", 2.0).isNull());
    EXPECT_FALSE(media::drawPicture("Smile", 2.0).isNull());
    EXPECT_TRUE(media::drawPicture("START", 2.0).isNull());
    EXPECT_TRUE(media::drawPicture("QUAUTER5", 2.0).isNull());
    EXPECT_TRUE(media::drawPicture("", 2.0).isNull());
}

// Of the groups of `ratio` device rows that make up one picture row and hold an edge, how many
// are the same row repeated: all of them when a picture is merely magnified.
double repeatedRowGroups(const QImage& image, int ratio) {
    // Steps down in groups of ratio rows and drops a trailing partial group. A group counts only
    // if its first row holds two colours or more, and it counts as repeated when every following
    // row in it equals that first row. With no edge group at all, 1.0 is returned.
    int edgeGroups = 0, repeated = 0;
    for (int y = 0; y + ratio <= image.height(); y += ratio) {
        std::set<QRgb> colours;
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        if (colours.size() < 2) continue;
        ++edgeGroups;
        bool same = true;
        for (int k = 1; k < ratio; ++k)
            for (int x = 0; x < image.width() && same; ++x)
                same = image.pixel(x, y + k) == image.pixel(x, y);
        repeated += same;
    }
    return edgeGroups ? double(repeated) / edgeGroups : 1.0;
}

class DrawnQuarter : public testing::TestWithParam<double> {};

TEST_P(DrawnQuarter, HasTheDevicesPixelsTheSameColoursAndTheSameDisc) {
    const double ratio = GetParam();
    // Rounded to the nearest device pixel: 250, 300, 400 and 600 for the four ratios.
    const int size = int(std::lround(200 * ratio));
    for (auto [name, right, bottom, colour] : quarters) {
        QImage image = media::drawPicture(name, ratio);
        ASSERT_EQ(image.size(), QSize(size, size)) << name;
        EXPECT_EQ(image.devicePixelRatio(), ratio) << name;
        EXPECT_EQ(coloursIn(image), (std::set<QRgb>{black, colour})) << name;
        // Each device row holds the disc's chord there, to a device pixel, on the centre's side.
        const double radius = 200 * ratio;
        for (int y = 0; y < size; ++y) {
            // Distance from the row's pixel centre to the edge holding the disc's centre; its sign
            // does not matter because it is squared.
            double fromCentre = (bottom ? size : 0) - (y + 0.5);
            // Length of the disc's chord in this row, clamped at zero. At ratio 2 the bottom row
            // is 399.5 from the centre, so sqrt(160000 - 159600.25) ≈ 20 pixels are coloured.
            double chord = std::sqrt(std::max(0.0, radius * radius - fromCentre * fromCentre));
            int inside = 0;
            for (int x = 0; x < size; ++x) inside += (image.pixel(x, y) | 0xff000000) == colour;
            ASSERT_NEAR(inside, std::min(chord, double(size)), 1.0) << name << " row " << y;
            if (inside > 0) {
                // The coloured run must start at the centre's edge, not float elsewhere in the
                // row.
                EXPECT_EQ(image.pixel(right ? size - 1 : 0, y) | 0xff000000, colour) << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, DrawnQuarter, testing::Values(1.25, 1.5, 2.0, 3.0));

TEST(DrawnPicture, EdgesStepByOneDevicePixelNotByAPicturePixel) {
    // Only whole ratios, because a row group must be a whole number of device rows.
    for (int ratio : {2, 3}) {
        for (const char* name : pictureNames) {
            QImage drawn = media::drawPicture(name, ratio).convertToFormat(QImage::Format_RGB32);
            // Nearest-neighbour scaling repeats each stored row ratio times, so the magnified
            // image scores 1.0; a drawing must score below 0.5 to show it was drawn at device
            // resolution.
            QImage magnified =
                picture(name)
                    .convertToFormat(QImage::Format_RGB32)
                    .scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            EXPECT_EQ(repeatedRowGroups(magnified, ratio), 1.0) << name << " x" << ratio;
            EXPECT_LT(repeatedRowGroups(drawn, ratio), 0.5) << name << " x" << ratio;
        }
    }
}

TEST(DrawnPicture, FacesKeepTheirColoursAndSymmetry) {
    for (auto [name, colours] : {std::pair{"SMILE", std::set<QRgb>{black, yellow, red}},
                                 std::pair{"BAD", std::set<QRgb>{black, blue, white}}}) {
        QImage face = media::drawPicture(name, 2.0);
        // Twice the 400-pixel stored face.
        ASSERT_EQ(face.size(), QSize(800, 800));
        EXPECT_EQ(coloursIn(face), colours) << name;
        EXPECT_EQ(face, face.mirrored(true, false)) << name;
    }
}

}  // namespace

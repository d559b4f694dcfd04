// The icon theme's icons as the build draws them for installing.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <set>

namespace {

// The application id used in every icon's file name.
const QString name = QStringLiteral("org.melquad.melquad");

// THEME_ICONS is the theme root given at build time; %2 appears twice, giving a path such as
// 32x32/apps.
QString pngPath(int size) {
    return QString("%1/%2x%2/apps/%3.png").arg(THEME_ICONS).arg(size).arg(name);
}

// Converting makes pixel() return ARGB values comparable with the constants below; a missing file
// gives a null image.
QImage icon(int size) { return QImage(pngPath(size)).convertToFormat(QImage::Format_ARGB32); }

constexpr QRgb red = 0xffff0000, blue = 0xff0000ff, yellow = 0xffffff00, green = 0xff00ff00,
               black = 0xff000000;

class ThemeIcon : public testing::TestWithParam<int> {};

// The probes at 30% and 70% of each axis fall inside the four quarters; for 16 pixels they are at
// 4 and 11.
TEST_P(ThemeIcon, IsTheFourColourDiscOnARoundedBlackSquare) {
    const int n = GetParam();
    QFile file(pngPath(n));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pngPath(n).toStdString();
    // A PNG file begins with these signature bytes.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    const QImage image = icon(n);
    ASSERT_EQ(image.size(), QSize(n, n));
    EXPECT_EQ(image.pixel(n * 3 / 10, n * 3 / 10), red);
    EXPECT_EQ(image.pixel(n * 7 / 10, n * 3 / 10), blue);
    EXPECT_EQ(image.pixel(n * 3 / 10, n * 7 / 10), yellow);
    EXPECT_EQ(image.pixel(n * 7 / 10, n * 7 / 10), green);
    // The middle of the top edge must be the square's black.
    EXPECT_EQ(image.pixel(n / 2, 0), black);
    // Rounded corners: at the smallest sizes the corner pixel is still partly covered.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 160);
    // Both corners must be mostly transparent, as a rounded square leaves them.
    EXPECT_LT(qAlpha(image.pixel(n - 1, n - 1)), 160);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThemeIcon, testing::Values(16, 24, 32, 48, 64, 128, 256));

// Blends of a quarter's colour with black, strictly between the two.
bool isRimBlend(QRgb c) {
    // A colour counts as a rim blend when it is opaque, its channels take exactly two levels, one
    // of them is 0 and none is 255.
    int channels[] = {qRed(c), qGreen(c), qBlue(c)};
    std::set<int> levels(std::begin(channels), std::end(channels));
    // For example, (128, 0, 0) blends red with black, while pure red (255, 0, 0) is excluded by
    // its 255.
    return qAlpha(c) == 255 && levels.size() == 2 && !levels.contains(255) && levels.contains(0);
}

// Counts rim-blend pixels, then compares each even row that contains one with the row below it; 4
// × 256 is the row's length in bytes at 4 bytes per ARGB pixel.
TEST(ThemeIcon, LargestIsAntiAliasedNotABlockyUpscale) {
    const QImage image = icon(256);
    int blends = 0, repeatedRows = 0, rimRows = 0;
    for (int y = 0; y < 256; ++y) {
        bool rim = false;
        for (int x = 0; x < 256; ++x)
            if (isRimBlend(image.pixel(x, y))) ++blends, rim = true;
        // Skipping odd rows keeps y + 1 within the image, since the last row compared is 254.
        if (!rim || y % 2) continue;
        ++rimRows;
        if (std::equal(image.scanLine(y), image.scanLine(y) + 4 * 256, image.scanLine(y + 1)))
            ++repeatedRows;
    }
    // The rim's circumference at a radius of 112 pixels is about 700 pixels.
    EXPECT_GT(blends, 500);
    // Upscaled 8 times, every pair would repeat; drawn at its size, next to none does.
    EXPECT_LT(repeatedRows * 10, rimRows) << repeatedRows << " of " << rimRows;
}

// Pixels of the theme icon that are anti-aliased blends are skipped. Every pixel that is exactly
// black or one of the quarter colours must equal the program icon's pixel, and more than half of
// the 1024 pixels must be compared that way.
TEST(ThemeIcon, At32PixelsAgreesWithTheProgramIconWhereverAPixelIsOneColour) {
    const QImage theme = icon(32);
    const QImage own = QImage(":/icon/MAINICON.ico").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(own.size(), QSize(32, 32));
    int compared = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            QRgb c = theme.pixel(x, y);
            // Only pixels that are exactly black or one of the four quarter colours are compared.
            if (c != black && c != red && c != blue && c != yellow && c != green) continue;
            ++compared;
            EXPECT_EQ(c, own.pixel(x, y)) << x << "," << y;
        }
    EXPECT_GT(compared, 32 * 32 / 2);
}

// Reads the root element, then each direct child in turn; skipCurrentElement moves past a child's
// contents, so nested elements are not counted.
TEST(ThemeIcon, ScalableOneIsAnSvgOfTheSameDesign) {
    QFile file(QString("%1/scalable/apps/%2.svg").arg(THEME_ICONS).arg(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), u"svg");
    EXPECT_EQ(svg.namespaceUri(), u"http://www.w3.org/2000/svg");
    EXPECT_EQ(svg.attributes().value("viewBox"), u"0 0 32 32");
    std::multiset<QString> shapes;
    // Each shape is recorded as its element name and fill colour.
    while (svg.readNextStartElement()) {
        shapes.insert(svg.name().toString() + " " + svg.attributes().value("fill").toString());
        svg.skipCurrentElement();
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    // A multiset ignores order but counts repeats, so the image must have exactly one black rect
    // and one path of each quarter colour.
    EXPECT_EQ(shapes, (std::multiset<QString>{"rect #000000", "path #ff0000", "path #0000ff",
                                              "path #ffff00", "path #00ff00"}));
}

}  // namespace

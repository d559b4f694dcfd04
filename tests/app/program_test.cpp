// The built program on a real X server that the test starts itself.
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include "child.h"
#include "servers.h"

namespace {

// Runs xwininfo against the test's server and reads each field from lines shaped "key: number". A
// key that is not found gives -1. So while no window with that title is mapped, the width is -1
// and the polling loop tries again.
QRect windowGeometry(const QString& display, const QString& title) {
    const QString info = QString::fromStdString(
        support::output(("xwininfo -display " + display + " -name " + title).toStdString()));
    auto value = [&](const char* key) {
        // The optional minus lets a negative absolute coordinate be read instead of reported as
        // missing.
        const auto m = QRegularExpression(QString(key) + R"(:\s+(-?\d+))").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

// Captures the whole root window at 8 bits per channel into a PNG at path, then loads it. The
// image is null when the file cannot be read.
QImage screenshot(const QString& display, const QString& path) {
    support::output(("import -display " + display + " -window root -depth 8 png:" + path).toStdString());
    return QImage(path);
}

// Lightness runs from 0 to 255. Anything below 100 counts as a dark text pixel.
bool isInk(QColor c) { return c.lightness() < 100; }

}  // namespace

TEST(Program, ShowsItsWindowWithTheBoardAndTheStatusLine) {
    const player::XServer x;
    const QString display = QString::fromStdString(x.display());
    ASSERT_FALSE(display.isEmpty()) << "no Xvfb could be started";

    // DISPLAY points the game at the test's own server, and xcb overrides the offscreen platform
    // that main sets for this process. PULSE_SERVER names a socket under /nonexistent.
    support::Child game({MELQUAD_EXECUTABLE}, {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
                                               "PULSE_SERVER=unix:/nonexistent/melquad-tests/native"});
    ASSERT_TRUE(game.running());

    QRect window;
    QImage shot;
    const QString path = QDir(SCREENSHOT_DIR).filePath("board.png");
    QDir().mkpath(SCREENSHOT_DIR);
    // Polls up to 100 times, 100 ms apart (about 10 s). It stops only once the window exists and
    // the red quarter's pixel at (156, 196) reads red, so the board has been painted before the
    // screenshot is checked.
    for (int tries = 0; tries < 100; ++tries) {
        QThread::msleep(100);
        window = windowGeometry(display, "MELQUAD");
        if (window.width() <= 0) continue;
        shot = screenshot(display, path);
        if (!shot.isNull() && shot.pixelColor(window.topLeft() + QPoint(156, 196)) == Qt::red) break;
    }
    ASSERT_GT(window.width(), 0) << "no window with the caption MELQUAD appeared";
    EXPECT_EQ(window.topLeft(), QPoint(277, 99));
    ASSERT_FALSE(shot.isNull());
    std::cout << "screenshot: " << path.toStdString() << "\n";

    // All offsets are relative to the window's top-left: four quarter pixels, and four black
    // pixels at (17..414, 57..454).
    const QPoint origin = window.topLeft();
    const struct {
        QPoint at;
        QColor colour;
    } pixels[] = {
        {{156, 196}, Qt::red},   {{276, 196}, Qt::blue}, {{156, 316}, Qt::yellow},
        {{276, 316}, Qt::green}, {{17, 57}, Qt::black},  {{414, 57}, Qt::black},
        {{17, 454}, Qt::black},  {{414, 454}, Qt::black},
    };
    for (const auto& [at, colour] : pixels)
        EXPECT_EQ(shot.pixelColor(origin + at), colour) << at.x() << "," << at.y();

    // The status line's ink spans the width of its text drawn in the Japanese Gothic.
    const QRect status(origin + QPoint(16, 8), QSize(401, 41));
    // Starting left at the rect's right edge and right at its left edge lets the first ink pixel
    // set both. With no ink, right - left + 1 comes out negative and the width check fails.
    int left = status.right(), right = status.left(), ink = 0;
    for (int y = status.top(); y <= status.bottom(); ++y)
        for (int px = status.left(); px <= status.right(); ++px)
            if (isInk(shot.pixelColor(px, y))) {
                ++ink;
                left = std::min(left, px);
                right = std::max(right, px);
            }
    // Measured in this process on the offscreen platform, so IPAPGothic must also be installed
    // here for the width to match.
    QFont gothic("IPAPGothic");
    gothic.setPointSize(28);
    gothic.setBold(true);
    const QRect text = QFontMetrics(gothic).tightBoundingRect("ピコラッタ");
    EXPECT_GT(ink, 200);
    EXPECT_NEAR(right - left + 1, text.width(), 6);
    EXPECT_NEAR((left + right) / 2.0, status.center().x(), 4);
}

// Offscreen lets this process use QFont and QFontMetrics without a display.
int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

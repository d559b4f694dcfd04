// The picture control at the device pixel ratio of QT_SCALE_FACTOR, which the test's runs set.
#include "app/picture_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "app/fonts.h"
#include "media/embedded.h"
#include "media/picture.h"
#include "ui_tform1.h"

namespace {

qreal ratio() { return qApp->devicePixelRatio(); }

QImage onScreen(QWidget& widget) {
    QPixmap shot = widget.grab();
    EXPECT_EQ(shot.devicePixelRatio(), ratio());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// What the control must show: the stored pixels at one device pixel, else the picture drawn for
// the device.
QImage expected(const char* name) {
    const QImage image = ratio() == 1.0 ? media::decodePicture(media::embedded().find(name).bytes)
                                        : media::drawPicture(name, ratio());
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(PictureControl, ShowsAnItemAtTheDevicesResolution) {
    for (const char* name : {"quauter1", "quauter22", "smile", "bad"}) {
        PictureControl control;
        control.setAutoSize(true);
        control.setPicture(media::embedded().find(name));
        EXPECT_EQ(control.size(),
                  QString(name).startsWith("quauter") ? QSize(200, 200) : QSize(400, 400));
        EXPECT_EQ(onScreen(control), expected(name)) << name;
    }
}

TEST(PictureControl, APlainPixmapIsShownAsItIsAndHasNoName) {
    PictureControl control;
    control.setPicture(media::embedded().find("QUAUTER11"));
    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(Qt::cyan);
    control.setPixmap(QPixmap::fromImage(plain));
    EXPECT_TRUE(control.pictureName().isEmpty());
    control.resize(20, 20);
    const QImage shown = onScreen(control);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::cyan));
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::cyan));
}

// The form's quarters carry the stored bitmaps and their names: at a ratio above 1 they are
// drawn like every later picture, so restoring a quarter after a flash changes nothing visible.
TEST(PictureControl, FormsQuartersAreShownAtTheDevicesResolution) {
    QWidget form;
    Ui::TForm1 ui;
    ui.setupUi(&form);
    const std::pair<PictureControl*, const char*> quarters[] = {{ui.Image1, "QUAUTER11"},
                                                                {ui.Image2, "QUAUTER22"},
                                                                {ui.Image3, "QUAUTER33"},
                                                                {ui.Image4, "QUAUTER44"}};
    for (auto [control, name] : quarters) {
        EXPECT_EQ(control->pictureName(), name);
        EXPECT_EQ(onScreen(*control), expected(name)) << name;
    }
    // Kept to be looked at: the whole window as the device shows it.
    QDir().mkpath(SCREENSHOT_DIR);
    form.grab().save(QString("%1/window-x%2.png").arg(SCREENSHOT_DIR).arg(ratio()));
}

}  // namespace

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    return RUN_ALL_TESTS();
}

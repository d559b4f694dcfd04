// The yardstick for the game's start-up and memory: a Qt Widgets window of the game's size and
// place, filled with one colour, drawing the status line's text in the same font, so that the
// ratios measure what the game adds to a window that draws Japanese text.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "app/fonts.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installFontSubstitutes();
    QWidget window;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setGeometry(277, 99, 446, 541);
    QLabel label(QStringLiteral("ピコラッタ"), &window);
    label.setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 28, QFont::Bold));
    label.setGeometry(16, 8, 401, 41);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    window.show();
    return QApplication::exec();
}

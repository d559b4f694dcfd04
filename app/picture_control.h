#pragma once

#include <QPixmap>
#include <QWidget>

#include "media/catalogue.h"

// A picture drawn unscaled from its top-left corner, which looks the same enabled or disabled.
// On a screen with more than one device pixel to a pixel, a picture whose name it knows is drawn
// again at the device's resolution; at one device pixel it shows the picture's own pixels.
// A click is a left press and release over the control; a double-click's second press is not
// one. Every press, of any button and double-clicks included, is reported as a mouse-down.
// Where it takes the keyboard focus, Space presses it like a left click, and a focus frame shows.
class PictureControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    // The name of the picture the pixmap shows, for a form's picture: set after the pixmap.
    Q_PROPERTY(QString pictureName READ pictureName WRITE setPictureName)

public:
    explicit PictureControl(QWidget* parent = nullptr);

    QPixmap pixmap() const { return pixmap_; }
    void setPixmap(const QPixmap& pixmap);  // a picture without a name
    void setPicture(const media::Item& picture);
    QString pictureName() const { return name_; }
    void setPictureName(const QString& name);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // Presses it as a left click would, if a click could reach it now.
    void press();

signals:
    void clicked();
    void mouseDown(Qt::MouseButton button);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Accessible;

    const QPixmap& shown();

    QPixmap pixmap_;
    QString name_;
    QPixmap forDevice_;  // the named picture drawn at the device's pixel ratio, once needed
    bool autoSize_ = false;
    bool leftPressed_ = false;
};

/*
 * Shows a picture and turns mouse presses, Space and presses requested by assistive technology
 * into mouseDown and clicked signals. setPicture decodes a media item and records its name.
 * paintEvent then draws shown(), which redraws a named picture at the screen's pixel ratio and
 * caches it until the name or ratio changes. Space and the posted press event both go through
 * press(), which checks that a real click could land. The nested Accessible class reports it as a
 * button only while clicked has a listener.
 */
#include "picture_control.h"

#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include "accessibility.h"
#include "media/picture.h"

// A picture that something listens to for clicks is announced as a button, and assistive tools
// may press it while it is enabled: the press takes effect at the next pump, like a click made
// now. Any other picture is a graphic.
class PictureControl::Accessible final : public QAccessibleWidget {
public:
    explicit Accessible(PictureControl* picture) : QAccessibleWidget(picture) {}

    // For any other class this returns null, so Qt goes on to its other factories.
    static QAccessibleInterface* create(const QString& className, QObject* object) {
        if (className != QLatin1String("PictureControl")) return nullptr;
        return new Accessible(static_cast<PictureControl*>(object));
    }

    QAccessible::Role role() const override {
        return takesClicks() ? QAccessible::Button : QAccessible::Graphic;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled picture, or one nobody listens to, offers only the base actions.
        if (takesClicks() && picture()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && takesClicks() && picture()->isEnabled())
            accessibility::postPress(picture());
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PictureControl* picture() const { return static_cast<PictureControl*>(widget()); }
    bool takesClicks() const {
        // This is checked on every call, so connecting or disconnecting clicked later changes the
        // role and the actions at once.
        return picture()->isSignalConnected(QMetaMethod::fromSignal(&PictureControl::clicked));
    }
};

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The static initialiser installs the factory only on the first construction in the process.
    static const bool accessible = (QAccessible::installFactory(&Accessible::create), true);
    Q_UNUSED(accessible);
}

void PictureControl::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    setPictureName({});
    if (autoSize_) resize(pixmap_.deviceIndependentSize().toSize());
}

void PictureControl::setPicture(const media::Item& picture) {
    setPixmap(QPixmap::fromImage(media::decodePicture(picture.bytes)));
    // The name is set after the pixmap because setPixmap clears it.
    setPictureName(QString::fromLatin1(picture.name.data(), qsizetype(picture.name.size())));
}

void PictureControl::setPictureName(const QString& name) {
    name_ = name;
    // Dropping the cached copy makes shown() redraw for the new name.
    forDevice_ = {};
    update();
}

void PictureControl::setAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_ && !pixmap_.isNull()) resize(pixmap_.deviceIndependentSize().toSize());
}

void PictureControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(0, 0, shown());
    if (!hasFocus()) return;
    // White dashes on black show on every colour of the board and on its black corners.
    const QRect frame = rect().adjusted(2, 2, -3, -3);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 3, Qt::DashLine));
    painter.drawRect(frame);
}

const QPixmap& PictureControl::shown() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1.0 || name_.isEmpty()) return pixmap_;
    // The cache is rebuilt when the ratio changes, as when the window moves from a screen at 1.5
    // to one at 2.
    if (forDevice_.isNull() || forDevice_.devicePixelRatio() != ratio)
        forDevice_ = QPixmap::fromImage(media::drawPicture(name_.toStdString(), ratio));
    // If redrawing gives nothing, the picture's own pixels are shown.
    return forDevice_.isNull() ? pixmap_ : forDevice_;
}

bool PictureControl::event(QEvent* event) {
    if (event->type() != accessibility::pressEventType()) return QWidget::event(event);
    press();
    return true;
}

void PictureControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Auto-repeat is ignored, so holding Space presses once.
        if (!event->isAutoRepeat()) press();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Like a left click: nothing while disabled or while another control lies on top of it.
void PictureControl::press() {
    if (!isEnabled() || !isVisible()) return;
    // If another widget covers the centre, childAt returns that widget and the press is dropped.
    if (parentWidget() && parentWidget()->childAt(geometry().center()) != this) return;
    // The signals come in a real click's order: mouseDown for the press, then clicked for the
    // release.
    emit mouseDown(Qt::LeftButton);
    emit clicked();
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    // A release counts as a click only after a left press on this control. A double-click's second
    // press does not set this flag, so its release is not a click.
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    emit mouseDown(event->button());
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    emit mouseDown(event->button());
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !leftPressed_) return;
    leftPressed_ = false;
    // Releasing outside the control cancels the click.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

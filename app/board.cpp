#include "board.h"

#include <QCoreApplication>

#include "accessibility.h"
#include "media/picture.h"
#include "nesting.h"
#include "picture_control.h"
#include "ui_tform1.h"

QWidget* Board::widget(game::Control control) const {
    using game::Control;
    switch (control) {
        case Control::Image1: return controls_.Image1;
        case Control::Image2: return controls_.Image2;
        case Control::Image3: return controls_.Image3;
        case Control::Image4: return controls_.Image4;
        case Control::Label1: return controls_.Label1;
        case Control::Label2: return controls_.Label2;
        case Control::Image5: return controls_.Image5;
        case Control::Button1: return controls_.Button1;
        case Control::Button2: return controls_.Button2;
    }
    return nullptr;
}

void Board::setPicture(game::Control control, const media::Item& picture) {
    auto* pictureControl = qobject_cast<PictureControl*>(widget(control));
    pictureControl->setPicture(picture);
    if (control == game::Control::Image5)
        pictureControl->setAccessibleName(accessibility::resultName(picture.name));
}

void Board::show(game::Control control) {
    if (auto* label = qobject_cast<QLabel*>(widget(control))) return accessibility::showLabel(label);
    widget(control)->setVisible(true);
}

void Board::hide(game::Control control) { widget(control)->setVisible(false); }

void Board::setText(game::Control label, std::string_view utf8) {
    accessibility::setLabelText(
        qobject_cast<QLabel*>(widget(label)),
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void Board::setStatusSize(int points) {
    QFont font = controls_.Label1->font();
    font.setPointSize(points);
    controls_.Label1->setFont(font);
}

void Board::enable(game::Control control) { widget(control)->setEnabled(true); }

// Qt hands the focus of a control being disabled to the next one in the tab order, where a
// queued key press would press a button the player never chose; the window takes it instead.
void Board::disable(game::Control control) {
    QWidget* target = widget(control);
    if (target->window()->focusWidget() == target) target->window()->setFocus(Qt::OtherFocusReason);
    target->setEnabled(false);
}

// A pump's one pass of GLib's loop may leave Qt's posted events, a pending paint among them, for
// a later pass: inside a handler started from a posted event (a press asked for by assistive
// technology), and after a wait that answered assistive technology's calls, the flash's white and
// the glum face were then never seen. Sending the posted events first paints them here.
void Board::pump() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(nesting_.pumpFlags());
}

#include "board.h"

#include <QCoreApplication>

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
    qobject_cast<PictureControl*>(widget(control))->setPicture(picture);
}

void Board::show(game::Control control) { widget(control)->setVisible(true); }

void Board::hide(game::Control control) { widget(control)->setVisible(false); }

void Board::setText(game::Control label, std::string_view utf8) {
    qobject_cast<QLabel*>(widget(label))
        ->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void Board::setStatusSize(int points) {
    QFont font = controls_.Label1->font();
    font.setPointSize(points);
    controls_.Label1->setFont(font);
}

void Board::enable(game::Control control) { widget(control)->setEnabled(true); }

void Board::disable(game::Control control) { widget(control)->setEnabled(false); }

void Board::pump() { QCoreApplication::processEvents(nesting_.pumpFlags()); }

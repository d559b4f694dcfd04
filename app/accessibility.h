#pragma once

#include <QEvent>
#include <QString>
#include <string_view>

class QLabel;
class QObject;

// How the window's own controls face assistive technology (a screen reader on AT-SPI).
//
// A label with the dynamic property "announcesText" offers its text through the text interface
// and announces each change with the removed and the inserted text; a push button with
// "pressAtPump" is pressed by assistive technology through a posted press (see pressEventType),
// never by an animated click that repaints at once; the main window is a frame.
namespace accessibility {

// Installs the accessible faces above; once per process, before any is asked for.
void install();

// Sets a label's text and tells assistive technology what it replaced. A label announcing its
// text also has a screen reader say the new text once, as it is painted; so does showing it.
void setLabelText(QLabel* label, const QString& text);
void showLabel(QLabel* label);

// The event that carries a press asked for by assistive technology to the next pump, where it
// takes effect like a click made then.
QEvent::Type pressEventType();
void postPress(QObject* control);

// What the result picture is called while it shows this picture (a media item's name).
QString resultName(std::string_view picture);

}  // namespace accessibility

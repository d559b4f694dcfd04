#include "accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QtGlobal>

namespace accessibility {
namespace {

bool flagged(QObject* object, const char* property) {
    return object && object->property(property).toBool();
}

// A label read as text: its whole text, no selection, no caret.
class TextLabel final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return content();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return content().mid(start, end - start); }
    int characterCount() const override { return int(content().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString content() const { return static_cast<QLabel*>(widget())->text(); }
};

// A push button whose press waits for the next pump, like a click made now.
class PumpedButton final : public QAccessibleWidget {
public:
    explicit PumpedButton(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::PushButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (button()->isEnabled()) postPress(button());
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Screen readers of this Qt's time (Orca 43) speak neither a label's new name nor text inserted
// into an object without the focus, but they do speak an object of the notification role as it
// is shown, by its name, read when they come to it. The window holds one such object for each
// line, never drawn, that carries the line's latest text, shown anew for each: a screen reader
// that falls behind still says each line's own text, not the next line's. It sends no text
// events: those draw a screen reader's point of regard onto it.
QObjectList noticesOf(QWidget* window) {
    QObjectList notices;
    for (QObject* child : window->children())
        if (flagged(child, "isNotice")) notices.append(child);
    return notices;
}

QObject* noticeFor(QLabel* label) {
    QWidget* window = label->window();
    for (QObject* notice : noticesOf(window))
        if (notice->property("line").value<QObject*>() == label) return notice;
    auto* notice = new QObject(window);
    notice->setProperty("isNotice", true);
    notice->setProperty("line", QVariant::fromValue<QObject*>(label));
    return notice;
}

class Notice final : public QAccessibleObject {
public:
    explicit Notice(QObject* notice) : QAccessibleObject(notice) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? object()->property("text").toString() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
};

// The window, a frame whose last children are its lines' notices.
class Frame final : public QAccessibleWidget {
public:
    explicit Frame(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + int(noticesOf(widget()).size());
    }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        const QObjectList notices = noticesOf(widget());
        if (index >= widgets && index - widgets < notices.size())
            return QAccessible::queryAccessibleInterface(notices.at(index - widgets));
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int notice = child ? int(noticesOf(widget()).indexOf(child->object())) : -1;
        if (notice >= 0) return QAccessibleWidget::childCount() + notice;
        return QAccessibleWidget::indexOfChild(child);
    }
};
#endif

QAccessibleInterface* create(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && flagged(object, "announcesText"))
        return new TextLabel(static_cast<QLabel*>(object));
    if (className == QLatin1String("QPushButton") && flagged(object, "pressAtPump"))
        return new PumpedButton(static_cast<QPushButton*>(object));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (className == QLatin1String("TForm1")) return new Frame(static_cast<QWidget*>(object));
    if (className == QLatin1String("QObject") && flagged(object, "isNotice"))
        return new Notice(object);
#else
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
#endif
    return nullptr;
}

// Has a screen reader say what the label shows.
void announce(QLabel* label) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Screen readers of this Qt's time hear announcements; a notice as well would be said twice.
    QAccessibleAnnouncementEvent event(label, label->text());
    QAccessible::updateAccessibility(&event);
#else
    QObject* notice = noticeFor(label);
    notice->setProperty("text", label->text());
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
#endif
}

// A label's new text is announced as it is painted: the player hears it when it is seen, not
// ahead of the sound the game plays before its next pump.
class AnnounceAtPaint final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->property("announcePending").toBool()) {
            watched->setProperty("announcePending", false);
            auto* label = static_cast<QLabel*>(watched);
            if (QAccessible::isActive() && !label->text().isEmpty()) announce(label);
        }
        return false;
    }
};

void announceWhenPainted(QLabel* label) {
    static AnnounceAtPaint filter;
    label->installEventFilter(&filter);
    label->setProperty("announcePending", true);
}

}  // namespace

void install() {
    static const bool installed = (QAccessible::installFactory(&create), true);
    Q_UNUSED(installed);
}

void setLabelText(QLabel* label, const QString& text) {
    const QString old = label->text();
    if (old == text) return;
    label->setText(text);
    QAccessibleTextUpdateEvent event(label, 0, old, text);
    QAccessible::updateAccessibility(&event);
    if (flagged(label, "announcesText")) announceWhenPainted(label);
}

void showLabel(QLabel* label) {
    if (label->isVisible()) return;
    label->setVisible(true);
    if (flagged(label, "announcesText")) announceWhenPainted(label);
}

QEvent::Type pressEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postPress(QObject* control) {
    QCoreApplication::postEvent(control, new QEvent(pressEventType()));
}

QString resultName(std::string_view picture) {
    const QString name = QString::fromLatin1(picture.data(), qsizetype(picture.size())).toUpper();
    if (name == QLatin1String("SMILE")) return QStringLiteral("結果: 笑顔 (smiling face)");
    if (name == QLatin1String("BAD")) return QStringLiteral("結果: しょんぼり (glum face)");
    return QStringLiteral("結果 (result)");
}

}  // namespace accessibility

#include "accessibility.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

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

QAccessibleInterface* create(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && flagged(object, "announcesText"))
        return new TextLabel(static_cast<QLabel*>(object));
    if (className == QLatin1String("QPushButton") && flagged(object, "pressAtPump"))
        return new PumpedButton(static_cast<QPushButton*>(object));
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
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

#include "tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>

#include "accessibility.h"
#include "picture_control.h"
#include "ui_tform1.h"

namespace {

constexpr QPoint homePosition{277, 99};
constexpr QSize homeFrameSize{446, 541};

game::MouseButton toGame(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return game::MouseButton::Left;
        case Qt::RightButton: return game::MouseButton::Right;
        default: return game::MouseButton::Middle;
    }
}

}  // namespace

TForm1::TForm1(game::Timing& timing, const media::Catalogue& media, game::RandomSource& random,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TForm1>()),
      board_(*ui_, nesting_),
      game_(board_, timing, media, random) {
    accessibility::install();
    ui_->setupUi(this);
    wireEvents();
    QAccessible::installActivationObserver(this);
    accessibilityActiveChanged(QAccessible::isActive());
    guarded([this] { game_.FormCreate(); });
}

TForm1::~TForm1() { QAccessible::removeActivationObserver(this); }

void TForm1::showAtHome() {
    move(homePosition);
    show();
}

template <typename Handler>
void TForm1::guarded(Handler handler) {
    {
        const Nesting::Level level = nesting_.enter();
        try {
            handler();
        } catch (const std::exception& failure) {
            QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                                  QString::fromUtf8(failure.what()));
        }
    }
    if (closeRequested_ && !nesting_.busy()) close();
}

void TForm1::wireEvents() {
    using game::Game;
    const std::pair<PictureControl*, void (Game::*)()> quarters[] = {
        {ui_->Image1, &Game::Image1Click},
        {ui_->Image2, &Game::Image2Click},
        {ui_->Image3, &Game::Image3Click},
        {ui_->Image4, &Game::Image4Click},
    };
    for (auto [quarter, click] : quarters) {
        connect(quarter, &PictureControl::clicked, this,
                [this, click] { guarded([this, click] { (game_.*click)(); }); });
        connect(quarter, &PictureControl::mouseDown, this, [this](Qt::MouseButton button) {
            guarded([this, button] { game_.Image1MouseDown(toGame(button)); });
        });
    }
    connect(ui_->Button1, &QPushButton::clicked, this,
            [this] { guarded([this] { game_.Button1Click(); }); });
    connect(ui_->Button2, &QPushButton::clicked, this,
            [this] { guarded([this] { game_.Button2Click(); }); });
    connect(ui_->Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4,
                                         ui_->Button1, ui_->Button2, ui_->Button3})
        control->installEventFilter(this);
}

// A press asked for by assistive technology is player input: it waits while the nesting holds
// input back, and a button takes it as a plain click, without the animation that repaints.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (pressStarted_ && startsAction(watched, event)) pressStarted_();
    if (event->type() != accessibility::pressEventType())
        return QWidget::eventFilter(watched, event);
    if (nesting_.pumpFlags().testFlag(QEventLoop::ExcludeUserInputEvents)) {
        accessibility::postPress(watched);
        return true;
    }
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button) return false;
    if (button->isEnabled()) button->click();
    return true;
}

// End plays nothing. A button acts on release, a quarter on release or, for a right button or
// Space, at once; a disabled control does nothing, though its filter still sees the press.
bool TForm1::startsAction(QObject* control, QEvent* event) const {
    auto* widget = static_cast<QWidget*>(control);
    if (widget == ui_->Button3 || !widget->isEnabled()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            return button == Qt::LeftButton ||
                   (button == Qt::RightButton && qobject_cast<PictureControl*>(widget));
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
                   !key->isAutoRepeat();
        }
        default:
            return false;
    }
}

void TForm1::accessibilityActiveChanged(bool active) {
    assistive_ = active;
    for (PictureControl* quarter : {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4}) {
        if (!active && focusWidget() == quarter) setFocus(Qt::OtherFocusReason);
        quarter->setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    }
}

PictureControl* TForm1::quarterFor(const QKeyEvent& key) const {
    if (!assistive_ || (key.modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier) return nullptr;
    switch (key.key()) {
        case Qt::Key_R: return ui_->Image1;
        case Qt::Key_B: return ui_->Image2;
        case Qt::Key_Y: return ui_->Image3;
        case Qt::Key_G: return ui_->Image4;
        default: return nullptr;
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    PictureControl* quarter = quarterFor(*event);
    if (!quarter) return QWidget::keyPressEvent(event);
    if (event->isAutoRepeat()) return;
    if (pressStarted_ && quarter->isEnabled()) pressStarted_();
    quarter->press();
}

void TForm1::Button3Click() { close(); }

// Closing waits for the running operation: the window stays up, painted at its pumps, and
// closes when the outermost handler returns.
void TForm1::closeEvent(QCloseEvent* event) {
    if (nesting_.busy()) {
        closeRequested_ = true;
        event->ignore();
    } else {
        QWidget::closeEvent(event);
    }
}

// The frame's size is known only once a window manager has decorated the window, if one ever
// does: then the client area is sized so that the frame has its intended size.
void TForm1::fitFrame() {
    if (frameFitted_ || !isVisible()) return;
    const QSize margins = frameGeometry().size() - size();
    if (margins.width() <= 0 && margins.height() <= 0) return;
    frameFitted_ = true;
    resize(homeFrameSize - margins);
    move(homePosition);
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitFrame();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFrame();
}

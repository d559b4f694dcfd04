#pragma once

#include <QAccessible>
#include <QWidget>
#include <functional>
#include <memory>

#include "board.h"
#include "game/game.h"
#include "nesting.h"
#include "real_timing.h"

namespace Ui {
class TForm1;
}

class PictureControl;

// The main window: its controls, with every control's events wired to the game's handlers.
// While assistive technology is active the quarters join the tab order after the buttons, and
// R, B, Y and G press them from anywhere in the window.
class TForm1 : public QWidget, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    TForm1(game::Timing& timing, const media::Catalogue& media, game::RandomSource& random,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Places the window's outer frame where it belongs, as far as the window manager allows.
    void showAtHome();

    // Called as the player begins a press that may act (a button down on an enabled quarter,
    // Start or Judge, or a key that presses one), before the control sees it: whatever the action
    // plays can then be got ready while the button is held.
    void setPressStarted(std::function<void()> started) { pressStarted_ = std::move(started); }

    game::Game& game() { return game_; }
    game::BoardView& board() { return board_; }
    const Ui::TForm1& controls() const { return *ui_; }
    const Nesting& nesting() const { return nesting_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Button3Click();
    void wireEvents();
    template <typename Handler>
    void guarded(Handler handler);
    void fitFrame();
    void accessibilityActiveChanged(bool active) override;
    PictureControl* quarterFor(const QKeyEvent& key) const;
    bool startsAction(QObject* control, QEvent* event) const;

    std::unique_ptr<Ui::TForm1> ui_;
    Nesting nesting_;
    Board board_;
    game::Game game_;
    bool closeRequested_ = false;
    bool frameFitted_ = false;
    bool assistive_ = false;
    std::function<void()> pressStarted_;
};

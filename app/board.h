#pragma once

#include "game/board_view.h"

namespace Ui {
class TForm1;
}
class Nesting;
class QWidget;

// The board view on the window's controls. Its pumps dispatch player input only while the
// handlers' nesting leaves room for one more.
class Board final : public game::BoardView {
public:
    Board(const Ui::TForm1& controls, const Nesting& nesting)
        : controls_(controls), nesting_(nesting) {}

    void setPicture(game::Control control, const media::Item& picture) override;
    void show(game::Control control) override;
    void hide(game::Control control) override;
    void setText(game::Control label, std::string_view utf8) override;
    void setStatusSize(int points) override;
    void enable(game::Control control) override;
    void disable(game::Control control) override;
    void pump() override;

private:
    QWidget* widget(game::Control control) const;

    const Ui::TForm1& controls_;
    const Nesting& nesting_;
};

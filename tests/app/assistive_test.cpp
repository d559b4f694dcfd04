// The keyboard and the presses of a player who uses assistive technology (a screen reader).
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include "app/picture_control.h"
#include "fixture.h"
#include "ui_tform1.h"

using game::Control;

namespace {

class AssistiveTest : public FormTest {
protected:
    void TearDown() override { QAccessible::setActive(false); }

    // The focus, from Start on, after each of seven Tabs.
    std::vector<QString> tabChain() {
        form->controls().Button1->setFocus();
        std::vector<QString> chain;
        for (int i = 0; i < 8; ++i) {
            chain.push_back(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return chain;
    }
    void pressByAction(QWidget* control) {
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    }
};

}  // namespace

TEST_F(AssistiveTest, QuartersFollowTheButtonsInTheTabOrderOnlyWhileActive) {
    startPlayersTurn("RB");
    using Chain = std::vector<QString>;
    EXPECT_EQ(tabChain(), (Chain{"Button1", "Button2", "Button3", "Button1", "Button2", "Button3",
                                 "Button1", "Button2"}));
    QAccessible::setActive(true);
    EXPECT_EQ(tabChain(), (Chain{"Button1", "Button2", "Button3", "Image1", "Image2", "Image3",
                                 "Image4", "Button1"}));
    EXPECT_EQ(form->controls().Image3->accessibleDescription(),
              "キー: Y またはスペース (key: Y or Space)");

    form->controls().Image2->setFocus();
    QAccessible::setActive(false);
    EXPECT_EQ(QApplication::focusWidget(), form.get()) << "the focus stayed on a quarter";
    EXPECT_EQ(form->controls().Image2->focusPolicy(), Qt::NoFocus);
}

TEST_F(AssistiveTest, LettersAndSpacePressTheQuartersLikeALeftClick) {
    const struct {
        const char* what;
        bool active, enabled, covered;
        Qt::Key key;
        const char* focus;
        std::string entered;
    } cases[] = {
        {"R on the window", true, true, false, Qt::Key_R, "Form1", "R"},
        {"B from a button", true, true, false, Qt::Key_B, "Button3", "B"},
        {"Space on yellow", true, true, false, Qt::Key_Space, "Image3", "Y"},
        {"G on red", true, true, false, Qt::Key_G, "Image1", "G"},
        {"R without assistive technology", false, true, false, Qt::Key_R, "Form1", ""},
        {"R before the first round", true, false, false, Qt::Key_R, "Form1", ""},
        {"R under the result picture", true, true, true, Qt::Key_R, "Form1", ""},
        {"another letter", true, true, false, Qt::Key_X, "Form1", ""},
    };
    for (const auto& c : cases) {
        makeForm({});
        QAccessible::setActive(c.active);
        if (c.enabled) startPlayersTurn("R");
        if (c.covered) form->board().show(Control::Image5);
        QWidget* focus =
            form->objectName() == c.focus ? form.get() : form->findChild<QWidget*>(c.focus);
        focus->setFocus();
        QTest::keyClick(form->windowHandle(), c.key);
        EXPECT_EQ(form->game().Entered, c.entered) << c.what;
        EXPECT_EQ(clips().size(), c.entered.size()) << c.what << ": a press without its flash";
    }
}

TEST_F(AssistiveTest, AHeldKeyPressesOnce) {
    QAccessible::setActive(true);
    startPlayersTurn("R");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"), true);
    QTest::keyPress(form->windowHandle(), Qt::Key_R);
    QCoreApplication::sendEvent(form.get(), &repeat);
    QTest::keyRelease(form->windowHandle(), Qt::Key_R);
    EXPECT_EQ(form->game().Entered, "R");
}

// A key queued before a flash's pump is dispatched there, nested inside the flash.
TEST_F(AssistiveTest, AKeyQueuedDuringAFlashNestsAtItsPump) {
    QAccessible::setActive(true);
    startPlayersTurn("RB");
    std::vector<std::pair<std::string, int>> flashes;
    timing->onStep = [&](const std::string& step) {
        if (step == "RED" || step == "BLUE") flashes.emplace_back(step, form->nesting().depth());
    };
    QCoreApplication::postEvent(form.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
    QTest::keyClick(form->windowHandle(), Qt::Key_R);
    EXPECT_EQ(form->game().Entered, "RB");
    EXPECT_EQ(flashes, (std::vector<std::pair<std::string, int>>{{"BLUE", 2}, {"RED", 1}}));
}

// A press asked for through assistive technology is player input: at the nesting limit it waits,
// like queued clicks, until the depth falls, and is not lost. Keys typed at each flash (delivered
// at once, as at a pump) build the nesting up to the limit.
TEST_F(AssistiveTest, APressAskedForAtTheNestingLimitWaitsUntilItFalls) {
    QAccessible::setActive(true);
    startPlayersTurn("R");
    int deepest = 0;
    bool asked = false;
    std::string enteredAtTheLimit;
    timing->onStep = [&](const std::string& step) {
        deepest = std::max(deepest, form->nesting().depth());
        if (step != "pause 100") return;
        if (form->nesting().depth() < Nesting::limit) {
            QTest::keyClick(form->windowHandle(), Qt::Key_R);
        } else if (!std::exchange(asked, true)) {
            pressByAction(form->controls().Image2);
            form->board().pump();
            enteredAtTheLimit = form->game().Entered;
        }
    };
    QTest::keyClick(form->windowHandle(), Qt::Key_R);
    EXPECT_EQ(enteredAtTheLimit, std::string(Nesting::limit, 'R'));
    for (int i = 0; i < 100 && form->game().Entered.back() != 'B'; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(form->game().Entered, std::string(Nesting::limit, 'R') + "B");
    EXPECT_EQ(deepest, Nesting::limit);
}

// Qt hands the focus of a button being disabled to the next one: a second Space queued on
// Start would then press End. The window keeps the focus instead, with or without assistive
// technology.
TEST_F(AssistiveTest, ASecondSpaceOnStartPressesNothingElse) {
    for (bool active : {false, true}) {
        makeForm({});
        QAccessible::setActive(active);
        random.script("RB");
        form->controls().Button1->setFocus();
        bool queued = false;
        timing->onStep = [&](const std::string&) {
            if (std::exchange(queued, true)) return;
            QTest::keyClick(form->windowHandle(), Qt::Key_Space);
        };
        QTest::keyClick(form->windowHandle(), Qt::Key_Space);
        EXPECT_TRUE(queued);
        EXPECT_EQ(QApplication::focusWidget(), form.get()) << active;
        EXPECT_TRUE(form->isVisible()) << "End was pressed; active " << active;
        EXPECT_EQ(form->game().Target, "RB") << active;
    }
}

// What a player sees of a quarter's focus frame: on the frame's left edge, one pixel inside its
// 3-pixel line, how many pixels are the frame's black or white, and whether both are there.
struct FrameSeen {
    int framePixels = 0, length = 0;
    bool black = false, white = false;
};

FrameSeen frameOnScreen(const QImage& screen, const QWidget* quarter, const QWidget* window) {
    const QPoint topLeft = quarter->mapTo(window, QPoint(3, 3));
    FrameSeen seen;
    for (int y = topLeft.y(); y < topLeft.y() + quarter->height() - 6; ++y, ++seen.length) {
        const QRgb c = screen.pixel(topLeft.x(), y) & 0xffffff;
        seen.black = seen.black || c == 0x000000;
        seen.white = seen.white || c == 0xffffff;
        seen.framePixels += c == 0x000000 || c == 0xffffff;
    }
    return seen;
}

// A keyboard or screen-reader player sees the focus on a quarter: its frame, white dashes on
// black, is on the screen over the quarter's picture, and on no other quarter.
TEST_F(AssistiveTest, TheFocusedQuarterShowsItsFrameOverItsPicture) {
    QAccessible::setActive(true);
    startPlayersTurn("R");
    const auto& ui = form->controls();
    QWidget* const quarters[] = {ui.Image1, ui.Image2, ui.Image3, ui.Image4};
    for (QWidget* focused : quarters) {
        focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        form->repaint();
        QCoreApplication::processEvents();
        const QImage screen = form->screen()->grabWindow(form->winId()).toImage();
        ASSERT_FALSE(screen.isNull());
        for (QWidget* quarter : quarters) {
            const FrameSeen seen = frameOnScreen(screen, quarter, form.get());
            const std::string what = quarter->objectName().toStdString() + " with the focus on " +
                                     focused->objectName().toStdString();
            if (quarter == focused) {
                EXPECT_TRUE(seen.black && seen.white) << what << ": no dashed frame";
                EXPECT_EQ(seen.framePixels, seen.length) << what << ": the frame is covered";
            } else {
                EXPECT_FALSE(seen.white) << what << ": a frame without the focus";
            }
        }
    }
}

// A press asked for through assistive technology takes effect at the next pump, like a click
// made then, never inside the call that asks for it; whatever the colours, a quarter pressed
// during a flash of its own colour flashes again after it, not within it.
TEST_F(AssistiveTest, APressAskedForTakesEffectAtTheNextPumpNotInsideTheCall) {
    const struct {
        const char* control;
        const char* clip;  // the first played once the press has been taken
    } cases[] = {{"Image1", "RED"},   {"Image2", "BLUE"},    {"Image3", "YELLOW"},
                 {"Image4", "GREEN"}, {"Button2", "HAZURE"}, {"Button1", "START"}};
    for (const auto& c : cases) {
        makeForm({});
        QAccessible::setActive(true);
        startPlayersTurn("R");
        form->game().Entered = "B";
        form->board().enable(Control::Button1);
        random.script("RB");
        timing->log.clear();
        pressByAction(form->findChild<QWidget*>(c.control));
        EXPECT_EQ(form->game().Entered, "B") << c.control << ": taken inside the call";
        EXPECT_TRUE(clips().empty()) << c.control << ": played inside the call";
        for (int i = 0; i < 10 && clips().empty(); ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(clips().empty()) << c.control << ": never taken";
        EXPECT_EQ(clips().front(), c.clip) << c.control;
        random.draws.clear();
    }

    makeForm({});
    QAccessible::setActive(true);
    startPlayersTurn("RR");
    std::vector<std::pair<std::string, int>> flashes;  // entered so far, nesting depth
    std::string enteredInside = "(not asked)";
    timing->onStep = [&](const std::string& step) {
        if (step != "RED") return;
        flashes.emplace_back(form->game().Entered, form->nesting().depth());
        if (enteredInside != "(not asked)") return;
        pressByAction(form->controls().Image1);
        enteredInside = form->game().Entered;
    };
    click(inRed);
    for (int i = 0; i < 10 && form->game().Entered.size() < 2; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(enteredInside, "R") << "the second press was taken inside the first's flash";
    EXPECT_EQ(form->game().Entered, "RR");
    EXPECT_EQ(flashes, (std::vector<std::pair<std::string, int>>{{"R", 1}, {"RR", 1}}))
        << "the second flash was not its own, after the first";
}

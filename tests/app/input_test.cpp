/*
 * Checks how the main window turns mouse presses, keys and failures into game input. It covers
 * which button flashes, judges or does nothing on an enabled quarter, when a press counts as a
 * click, which overlays take presses, tab order, End ending the loop, and a failing handler
 * showing a box while the loop goes on. Most cases rebuild the window with makeForm and set up a
 * player's turn, then read Entered, Level, Target and the clips logged by the fake timing.
 */
#include <QAccessible>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "fixture.h"
#include "ui_tform1.h"

using game::Control;
using InputTest = FormTest;

TEST_F(InputTest, DisabledQuartersTakeNoInput) {
    form->game().Target = "R";
    form->game().Entered = "R";
    for (auto button : {Qt::LeftButton, Qt::RightButton}) click(inRed, button);
    EXPECT_EQ(form->game().Entered, "R");
    // A disabled quarter logs no step at all, not just no clip.
    EXPECT_TRUE(timing->log.empty());
}

TEST_F(InputTest, EachButtonOnAnEnabledQuarter) {
    const struct {
        Qt::MouseButton button;
        std::vector<std::string> clips;
        std::string entered;
    } cases[] = {
        {Qt::LeftButton, {"BLUE"}, "RB"},   // a flash
        {Qt::RightButton, {"ATARI"}, ""},  // judges at once, without a flash
        {Qt::MiddleButton, {}, "R"},
    };
    // A new window per case keeps one case's entries and clips from carrying over to the next.
    for (const auto& [button, played, entered] : cases) {
        makeForm({});
        startPlayersTurn("R");
        // With Entered already equal to Target "R": a right press judges success and empties
        // Entered, a left press on blue appends B to give "RB", and a middle press changes
        // nothing.
        form->game().Entered = "R";
        form->game().Target = "R";
        click(inBlue, button);
        EXPECT_EQ(clips(), played) << button;
        EXPECT_EQ(form->game().Entered, entered) << button;
    }
}

TEST_F(InputTest, RightPressJudgesWithoutWaitingForTheRelease) {
    startPlayersTurn("G");
    form->game().Entered = "G";
    QTest::mousePress(form->windowHandle(), Qt::RightButton, {}, inYellow);
    EXPECT_EQ(clips(), std::vector<std::string>{"ATARI"});
    // Level is already 2 while the button is still down, before any release is sent.
    EXPECT_EQ(form->game().Level, 2);
    QTest::mouseRelease(form->windowHandle(), Qt::RightButton, {}, inYellow);
}

// A click is a press and a release over the same quarter; the pointer may leave it in between.
TEST_F(InputTest, ReleaseDecidesWhetherAPressIsAClick) {
    const struct {
        const char* name;
        QPoint release;
        std::string entered;
    } cases[] = {
        {"same point", inRed, "R"},
        {"elsewhere in the quarter", inRed + QPoint(40, 40), "R"},
        {"on another quarter", inBlue, ""},
        {"outside the board", {8, 470}, ""},
        {"outside the window", {-20, 100}, ""},
    };
    for (const auto& [name, release, entered] : cases) {
        makeForm({});
        startPlayersTurn("R");
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, inRed);
        // The move puts the pointer where the release happens, so the release is hit-tested there.
        QTest::mouseMove(form->windowHandle(), release);
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, release);
        EXPECT_EQ(form->game().Entered, entered) << name;
    }
}

TEST_F(InputTest, DoubleClickFlashesOnce) {
    startPlayersTurn("R");
    doubleClick(inGreen);
    EXPECT_EQ(form->game().Entered, "G");
}

TEST_F(InputTest, OverlayAndIndexLineTakeThePressesInTheirBoxes) {
    startPlayersTurn("R");
    form->board().show(Control::Label2);
    // With the index line shown, a press inside its box over red still enters R. Presses just
    // above and just below it reach red and green.
    click({100, 250});  // inside the index line, over red
    click({100, 238});  // red, just above it
    click({300, 266});  // green, just below it
    EXPECT_EQ(form->game().Entered, "RG");
    form->board().show(Control::Image5);
    // Once Image5 is shown, every left press and the right press are taken by it: Entered and the
    // clips stay as they were.
    for (QPoint at : {inRed, inBlue, inYellow, inGreen}) click(at);
    click(inGreen, Qt::RightButton);
    EXPECT_EQ(form->game().Entered, "RG");
    EXPECT_TRUE(clips() == (std::vector<std::string>{"RED", "GREEN"}));
}

TEST_F(InputTest, ButtonsTakeTheFocusInTabOrderAndPressWithSpace) {
    const auto& ui = form->controls();
    form->board().enable(Control::Button2);
    QSignalSpy start(ui.Button1, &QPushButton::clicked), judge(ui.Button2, &QPushButton::clicked);
    // Start has the focus as soon as the window is shown.
    EXPECT_EQ(QApplication::focusWidget(), ui.Button1);
    QTest::keyClick(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui.Button2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(judge.count(), 1);
    QTest::keyClick(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui.Button3);
    QTest::keyClick(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui.Button1);
    // Tab from End wraps to Start, and only the Space on Judge pressed anything.
    EXPECT_EQ(start.count(), 0);
}

TEST_F(InputTest, EndClosesTheWindowAndEndsTheEventLoop) {
    // The zero-delay click runs inside exec. The 5000 ms timer would make exec return 99, so a
    // return of 0 shows that End ended the loop.
    QTimer::singleShot(0, [&] { click(support::layout::end); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

namespace {

struct SeenBox {
    QString title, text;
};

// Answers the next message box with OK, noting what it said.
void answerNextBox(std::vector<SeenBox>& seen) {
    // The timer has no parent and deletes itself after answering one box. It polls every 10 ms
    // until a QMessageBox is the active modal widget, because showing the box blocks the caller.
    // `seen` is captured by reference and must outlive the timer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.push_back({box->windowTitle(), box->text()});
        box->button(QMessageBox::Ok)->click();
        poll->deleteLater();
    });
    poll->start(10);
}

}  // namespace

TEST_F(InputTest, FailingHandlerShowsItsMessageAndTheLoopGoesOn) {
    // Leaving RED out of the catalogue makes the red press fail, and the box names the missing
    // item.
    makeForm({"RED"});
    startPlayersTurn("B");
    std::vector<SeenBox> seen;
    answerNextBox(seen);
    click(inRed);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "MELQUAD");
    EXPECT_EQ(seen[0].text, "RED リソースが見つかりません");
    EXPECT_EQ(form->game().Entered, "");
    click(inBlue);
    // After the failure, the same window still takes a blue press.
    EXPECT_EQ(form->game().Entered, "B");
}

TEST_F(InputTest, NestedFailingHandlerFailsAlone) {
    makeForm({"BLUE"});
    startPlayersTurn("R");
    std::vector<SeenBox> seen;
    random.draws = {0, 0};
    timing->onStep = [&](const std::string& step) {
        // At START the answerer is armed and a blue click is posted. The click is dispatched at a
        // later pump of the playback, where BLUE is missing.
        if (step == "START") {
            answerNextBox(seen);
            postClick(inBlue);
        }
    };
    click(support::layout::start);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "BLUE リソースが見つかりません");
    // The failing blue press plays nothing, and the playback it nested in still goes on to both
    // RED flashes.
    EXPECT_EQ(clips(), (std::vector<std::string>{"START", "RED", "RED"}));
    EXPECT_EQ(form->game().Target, "RR");
}

// A press that may play a clip (on a quarter, Start or Judge while enabled, a Space on a focused
// one, a letter under assistive technology) is passed on before the control acts on it, so that
// the sound output can get going while the button is held; End, a middle press, a disabled
// control and a key that presses nothing are not.
TEST_F(InputTest, APressThatMayPlayAClipIsPassedOnBeforeItActs) {
    using support::layout::end, support::layout::judge, support::layout::start;
    // Only a press is sent, with no release, so the hook must fire on the press alone.
    const auto press = [](QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        return [at, button](TForm1& window) {
            QTest::mousePress(window.windowHandle(), button, {}, at);
        };
    };
    const auto key = [](const char* focus, Qt::Key k) {
        return [focus, k](TForm1& window) {
            window.findChild<QWidget*>(focus)->setFocus();
            QTest::keyPress(window.windowHandle(), k);
        };
    };
    const struct {
        const char* what;
        bool playersTurn, assistive;
        std::function<void(TForm1&)> act;
        int passed;
    } cases[] = {
        {"left press on an enabled quarter", true, false, press(inRed), 1},
        {"right press on an enabled quarter", true, false, press(inRed, Qt::RightButton), 1},
        {"middle press on an enabled quarter", true, false, press(inRed, Qt::MiddleButton), 0},
        {"left press on a disabled quarter", false, false, press(inRed), 0},
        {"left press on Start", false, false, press(start), 1},
        {"right press on Start", false, false, press(start, Qt::RightButton), 0},
        {"left press on Judge", true, false, press(judge), 1},
        {"left press on a disabled Judge", false, false, press(judge), 0},
        {"left press on End", false, false, press(end), 0},
        {"Space on Start", false, false, key("Button1", Qt::Key_Space), 1},
        {"Space on End", false, false, key("Button3", Qt::Key_Space), 0},
        {"Space on a quarter", true, true, key("Image2", Qt::Key_Space), 1},
        {"Y under assistive technology", true, true, key("Button3", Qt::Key_Y), 1},
        {"Y on a disabled quarter", false, true, key("Button3", Qt::Key_Y), 0},
        {"Y without assistive technology", true, false, key("Button3", Qt::Key_Y), 0},
    };
    for (const auto& c : cases) {
        makeForm({});
        QAccessible::setActive(c.assistive);
        if (c.playersTurn) startPlayersTurn("R");
        form->game().Entered = c.playersTurn ? "R" : "";
        std::vector<std::size_t> playedBefore;
        // Logs how many clips had been played each time the window reports a press starting. Every
        // entry must be 0, meaning the hook fired before any clip.
        form->setPressStarted([&] { playedBefore.push_back(clips().size()); });
        c.act(*form);
        EXPECT_EQ(static_cast<int>(playedBefore.size()), c.passed) << c.what;
        EXPECT_TRUE(std::ranges::all_of(playedBefore, [](std::size_t n) { return n == 0; }))
            << c.what << ": passed on after its clip";
        // Switching assistive technology off again keeps the next case and later tests from
        // starting with it on.
        QAccessible::setActive(false);
    }
}

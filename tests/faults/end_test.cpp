// End pressed, or the window manager asking the window to close, while an operation runs: the
// request waits for a pump or the event loop, the operation still runs to its end with the
// window on screen and painted at its pumps, and then the event loop ends with 0.
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/picture_control.h"
#include "fixture.h"
#include "media/embedded.h"
#include "media/picture.h"
#include "ui_tform1.h"

namespace {

using Clips = std::vector<std::string>;

// Logical points taken from the shared layout, clicked to press each button.
constexpr QPoint startButton = support::layout::start, judgeButton = support::layout::judge,
                 endButton = support::layout::end;

// End clicks the End button; Close sends a QCloseEvent to the window's native handle, as a window
// manager would.
enum class Request { End, Close };

// Counts the paint events the window's controls receive.
class PaintCounter : public QObject {
public:
    // Filters only the widgets that are children at construction time; controls created later are
    // not counted.
    explicit PaintCounter(QWidget& window) {
        for (QWidget* control : window.findChildren<QWidget*>()) control->installEventFilter(this);
    }
    int count = 0;

protected:
    // Counts and returns false, so every paint still reaches its widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The game state prepared before the operation under test begins.
enum class Before { None, PlayersTurn, RightEntry, WrongEntry };

struct Case {
    const char* name;
    Before setup;
    QPoint press;          // what starts the operation
    std::string during;    // the pause or clip during which the request is made
    Clips clips;           // every clip of the operation, all of which still play
    bool pumpFollows;      // the request is dispatched at a pump, amid the operation
    std::function<void(TForm1&)> lastSteps;  // checks that the operation's end ran
};

// After the start operation: the player's turn is announced, Button2 is enabled and the target is
// "RB".
void handedOver(TForm1& form) {
    EXPECT_EQ(form.controls().Label1->text(), "あなたの番");
    EXPECT_TRUE(form.controls().Button2->isEnabled());
    EXPECT_EQ(form.game().Target, "RB");
}

void replayed(TForm1& form) {
    EXPECT_EQ(form.game().Entered, "YRB");
    EXPECT_EQ(form.game().Level, 1);
    EXPECT_TRUE(form.controls().Label2->isVisibleTo(&form));
    EXPECT_EQ(form.controls().Label2->text(), "あなたのピコラッタ指数は2です");
}

// Each operation, paired with the step at which the request is made and the clips that must still
// play.
const Case cases[] = {
    {"StartClip", Before::None, startButton, "START", {"START", "RED", "BLUE"}, true, handedOver},
    {"Announcement",
     Before::None,
     startButton,
     "pause 2000",
     {"START", "RED", "BLUE"},
     true,
     handedOver},
    {"PlaybackFlash", Before::None, startButton, "RED", {"START", "RED", "BLUE"}, true, handedOver},
    {"PlayersFlash",
     Before::PlayersTurn,
     inGreen,
     "GREEN",
     {"GREEN"},
     false,
     [](TForm1& form) {
         EXPECT_EQ(form.game().Entered, "G");
         const QImage normal = media::decodePicture(media::embedded().find("QUAUTER44").bytes);
         EXPECT_EQ(form.controls().Image4->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                   normal.convertToFormat(QImage::Format_RGB32));
     }},
    {"SuccessClip",
     Before::RightEntry,
     judgeButton,
     "ATARI",
     {"ATARI"},
     false,
     [](TForm1& form) {
         EXPECT_EQ(form.game().Level, 2);
         EXPECT_TRUE(form.controls().Button1->isEnabled());
         EXPECT_FALSE(form.controls().Button2->isEnabled());
         EXPECT_EQ(form.game().Target, "");
     }},
    {"FailurePause",
     Before::WrongEntry,
     judgeButton,
     "pause 3000",
     {"HAZURE", "RED", "BLUE"},
     true,
     replayed},
    {"Replay", Before::WrongEntry, judgeButton, "RED", {"HAZURE", "RED", "BLUE"}, true, replayed},
};

struct Param {
    Case what;
    Request request;
};

// Declared here so PrintTo can use it before its definition below.
std::string paramName(const testing::TestParamInfo<Param>& info);

// Lets gtest print a parameter by its test name; the index 0 is not used by paramName.
void PrintTo(const Param& p, std::ostream* out) {
    *out << paramName(testing::TestParamInfo<Param>(p, 0));
}

class EndDuringOperation : public FormTest, public testing::WithParamInterface<Param> {
protected:
    // Draws {0, 1} give the target "RB"; RightEntry then enters red and blue, WrongEntry yellow;
    // clearing the log leaves only the operation's clips for clips().
    void prepare(Before setup) {
        if (setup == Before::None) return;
        random.draws = {0, 1};
        click(startButton);
        ASSERT_EQ(form->game().Target, "RB");
        if (setup == Before::RightEntry) {
            click(inRed);
            click(inBlue);
        }
        if (setup == Before::WrongEntry) click(inYellow);
        timing->log.clear();
    }

    void request(Request how) {
        if (how == Request::End)
            postClick(endButton);
        else
            QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
    }
};

TEST_P(EndDuringOperation, OperationFinishesThenTheLoopEndsWithZero) {
    const auto& [what, how] = GetParam();
    prepare(what.setup);
    // Draws set again for the operation itself, since prepare may have used them up.
    random.draws = {0, 1};

    bool requested = false, hiddenWhileBusy = false;
    int paintsAtRequest = 0, paintsAfter = 0;
    PaintCounter paints(*form);
    // Runs at each step; the first step equal to what.during makes the request and notes the paint
    // count, and every later step measures paints since then and checks that the window is still
    // visible.
    timing->onStep = [&](const std::string& step) {
        if (requested && !form->isVisible()) hiddenWhileBusy = true;
        if (requested) paintsAfter = paints.count - paintsAtRequest;
        if (step == what.during && !requested) {
            requested = true;
            paintsAtRequest = paints.count;
            request(how);
        }
    };
    // The press happens inside the event loop; after 10 s the watchdog ends the loop with 99, so a
    // hang fails the exit-code check.
    QTimer::singleShot(0, [&] { click(what.press); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(requested);
    EXPECT_EQ(clips(), what.clips) << "the operation ran to its end";
    what.lastSteps(*form);
    EXPECT_FALSE(hiddenWhileBusy);
    // Paints after the request are only expected when a pump follows it.
    if (what.pumpFollows) {
        EXPECT_GT(paintsAfter, 0) << "nothing was painted after the request";
    }
    // Once the loop has ended, the window has been closed.
    EXPECT_FALSE(form->isVisible());
}

// Both kinds of request times every case: 14 parameters.
std::vector<Param> params() {
    std::vector<Param> all;
    for (Request how : {Request::End, Request::Close})
        for (const Case& c : cases) all.push_back({c, how});
    return all;
}

// For example "EndDuringStartClip" or "CloseRequestDuringReplay".
std::string paramName(const testing::TestParamInfo<Param>& info) {
    return std::string(info.param.request == Request::End ? "End" : "CloseRequest") + "During" +
           info.param.what.name;
}

INSTANTIATE_TEST_SUITE_P(EachOperation, EndDuringOperation, testing::ValuesIn(params()), paramName);

}  // namespace

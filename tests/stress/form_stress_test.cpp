// Random mouse and keyboard input posted to the real main window while its operations run, with
// instant pauses and clips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <random>

#include "app/picture_control.h"
#include "app/tform1.h"
#include "doubles.h"
#include "media/embedded.h"
#include "media/picture.h"
#include "phases.h"
#include "seed.h"
#include "ui_tform1.h"

namespace {

// Makes an input event. Events are made as they are dispatched, as the window system's are: a
// mouse event shares its point with every other event of the device made after it.
using MakeEvent = std::function<std::unique_ptr<QEvent>()>;

// Input queued as the window system queues it: dispatched at the next pump or back in the event
// loop, in order, hit-tested when it is dispatched, and lost once the window has been closed.
class InputQueue final : public QObject {
public:
    // Keeps a reference to the window, which must outlive the queue; playOneGame declares the
    // queue after the form, so it is destroyed first.
    explicit InputQueue(QWidget& window) : window_(window) {}

    // The input waits in Qt's posted-event queue behind what is already there, and its event is
    // built only when this object receives it.
    void post(MakeEvent make) { QCoreApplication::postEvent(this, new Queued(std::move(make))); }
    int depth() const { return depth_; }
    int deepest() const { return deepest_; }
    long delivered() const { return delivered_; }

protected:
    // Queued input reaching a hidden window is swallowed without being counted, as closed windows
    // lose their input. Otherwise the event is built now and sent synchronously to the window's
    // handle, so Qt hit-tests it at this moment. A handler that pumps events can dispatch further
    // queued input inside this sendEvent; depth counts that nesting and deepest keeps its maximum.
    bool event(QEvent* e) override {
        if (e->type() != Queued::kind) return QObject::event(e);
        if (!window_.isVisible()) return true;
        ++delivered_;
        deepest_ = std::max(deepest_, ++depth_);
        // The made event is owned here and destroyed once sendEvent has returned.
        const std::unique_ptr<QEvent> input = static_cast<Queued*>(e)->make();
        QCoreApplication::sendEvent(window_.windowHandle(), input.get());
        --depth_;
        return true;
    }

private:
    struct Queued final : QEvent {
        static constexpr auto kind = static_cast<QEvent::Type>(QEvent::User + 1);
        explicit Queued(MakeEvent m) : QEvent(kind), make(std::move(m)) {}
        MakeEvent make;
    };
    QWidget& window_;
    int depth_ = 0;
    int deepest_ = 0;
    long delivered_ = 0;
};

// The smile picture is decoded once and converted to RGB32 like the overlay, so the two compare
// pixel by pixel in the same format. Each enabled quarter adds 1 to quartersEnabled, giving 0 to
// 4.
stress::Snapshot snapshot(TForm1& form) {
    static const QImage smile = media::decodePicture(media::embedded().find("SMILE").bytes)
                                    .convertToFormat(QImage::Format_RGB32);
    const Ui::TForm1& ui = form.controls();
    const game::Game& g = form.game();
    stress::Snapshot s;
    s.startEnabled = ui.Button1->isEnabled();
    s.judgeEnabled = ui.Button2->isEnabled();
    for (const QWidget* quarter : {ui.Image1, ui.Image2, ui.Image3, ui.Image4})
        s.quartersEnabled += quarter->isEnabled();
    s.overlayShown = ui.Image5->isVisibleTo(&form);
    s.overlaySmile = ui.Image5->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == smile;
    s.indexShown = ui.Label2->isVisibleTo(&form);
    s.indexText = ui.Label2->text().toStdString();
    s.statusText = ui.Label1->text().toStdString();
    s.statusSize = ui.Label1->font().pointSize();
    s.letter = g.Letter;
    s.target = g.Target;
    s.entered = g.Entered;
    s.recording = g.Recording;
    s.level = g.Level;
    s.failLength = g.FailLength;
    return s;
}

// Totals across every game of a run; played counts only the START, ATARI and HAZURE clips.
struct Figures {
    long posted = 0;           // input events posted
    long postedWhileBusy = 0;  // of those, posted while an operation ran
    long delivered = 0;        // dispatched to an open window
    long games = 0;
    std::map<std::string, long> played;  // rounds, successes and failures by their clips
    int deepest = 0;                     // input handlers nested inside one another
    int highestLevel = 1;
    long checks = 0;
};

// Posts random gestures (clicks, double-clicks, lone presses and releases of every button,
// anywhere in the window, and Tab, Space and Return) at every pause and clip, at every pump
// and in the idle event loop, until its budget of events is spent; then presses End.
class RandomHands {
public:
    RandomHands(std::uint64_t seed, long events) : engine_(seed), budget_(events) {}

    // A game ends when its event loop exits, which can happen before the budget is spent if random
    // input reaches End, so a run can hold several games; it stops once the budget is posted or a
    // check has failed.
    Figures run() {
        while (figures_.posted < budget_ && !failed_) playOneGame();
        return figures_;
    }

private:
    // Uniform in [0, below); random(2) gives 0 or 1. below must be positive.
    long random(long below) { return std::uniform_int_distribution<long>(0, below - 1)(engine_); }

    // Every game gets its own timing double, draws and window. The forget guard clears form_ and
    // input_ on every return; locals are destroyed in reverse order, so the timers go first, then
    // the pointers are cleared, then the queue and the form, and gesture sees null rather than a
    // dead window.
    void playOneGame() {
        ++figures_.games;
        support::FakeTiming timing(media::embedded());
        stress::SeededRandom draws(engine_);
        TForm1 form(timing, media::embedded(), draws);
        InputQueue input(form);
        form_ = &form;
        input_ = &input;
        const std::unique_ptr<RandomHands, void (*)(RandomHands*)> forget(this, [](RandomHands* h) {
            h->form_ = nullptr;
            h->input_ = nullptr;
        });
        // Runs at every pause and clip of an operation: the state is checked, and half the time a
        // gesture is posted as busy, landing while that operation is still running.
        timing.onStep = [&](const std::string&) {
            check(stress::brokenAnytime(snapshot(form)), "at a pause or clip");
            if (random(2) == 0) gesture(true);
        };
        form.showAtHome();
        if (!QTest::qWaitForWindowExposed(&form)) {
            check("the window is shown", "at start-up");
            return;
        }

        // A zero-interval timer fires whenever the loop is idle and also inside nested pumps. A
        // depth above 0 means an input handler is running, so the at-rest checks (Recording 0, no
        // modal box) are made only when it is 0.
        QTimer idle;  // fires in the event loop and at every pump
        QObject::connect(&idle, &QTimer::timeout, [&] {
            const bool busy = input.depth() > 0;
            if (!busy) {
                stress::Snapshot now = snapshot(form);
                std::string broken = stress::brokenAnytime(now);
                if (broken.empty() && now.recording != 0) broken = "Recording is 0 at rest";
                if (broken.empty() && QApplication::activeModalWidget())
                    broken = "no message box appears";
                check(broken, "at rest");
            }
            // Once End has been pressed, 100000 timer turns without the loop ending count as a
            // failure.
            if (endPressed_ && ++turnsSinceEnd_ > 100'000)
                check("End ends the game", "after End was pressed");
            // exit(2) leaves the loop; the code is not checked, because playOneGame returns on
            // failed_ first.
            if (failed_) QCoreApplication::exit(2);
            gesture(busy);
        });
        idle.start(0);
        QTimer watchdog;
        // A game still running after 120 s ends with code 3, which fails the check for 0 below.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        watchdog.start(120'000);

        const int code = QApplication::exec();
        // Inputs still queued for this queue are dropped before it and the window are destroyed.
        QCoreApplication::removePostedEvents(&input);
        if (failed_) return;
        EXPECT_EQ(code, 0) << "the event loop ends with 0 once End has been pressed";
        EXPECT_FALSE(form.isVisible());
        figures_.delivered += input.delivered();
        for (const std::string& clip : timing.clips())
            if (clip == "START" || clip == "ATARI" || clip == "HAZURE") ++figures_.played[clip];
        figures_.deepest = std::max(figures_.deepest, input.deepest());
    }

    // Every call is counted and updates the highest level seen. An empty string means nothing is
    // broken. Only the first failure is reported, with a description of the window's state, and
    // failed_ then winds the run down.
    void check(const std::string& broken, const char* where) {
        ++figures_.checks;
        figures_.highestLevel = std::max(figures_.highestLevel, form_->game().Level);
        if (broken.empty() || failed_) return;
        failed_ = true;
        ADD_FAILURE() << broken << " (" << where << ")\n" << stress::describe(snapshot(*form_));
    }

    QPoint anywhere() {
        const QSize size = form_->size();
        return {static_cast<int>(random(size.width())), static_cast<int>(random(size.height()))};
    }

    // A point on one of the controls a player aims at; the quarter the round needs next, often.
    QPoint aimed() {
        const Ui::TForm1& ui = form_->controls();
        const game::Game& g = form_->game();
        QWidget* target = nullptr;
        if (random(10) < 6 && g.Entered.size() < g.Target.size()) {
            QWidget* quarters[] = {ui.Image1, ui.Image2, ui.Image3, ui.Image4};
            target = quarters[std::string_view("RBYG").find(g.Target[g.Entered.size()])];
        } else {
            QWidget* choices[] = {ui.Image1, ui.Image2,  ui.Image3,
                                  ui.Image4, ui.Button1, ui.Button2};
            target = choices[random(std::size(choices))];
        }
        const QRect r = target->geometry();
        return r.topLeft() +
               QPoint(static_cast<int>(random(r.width())), static_cast<int>(random(r.height())));
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        // A release carries no held buttons; a press or double-click holds the one it reports.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        const QPointF local(at), global(form_->mapToGlobal(at));
        post([=] {
            return std::make_unique<QMouseEvent>(type, local, global, button, held, Qt::NoModifier);
        });
    }

    void key(QEvent::Type type, int code) {
        // Space carries " ", Return "\r", and anything else, Tab here, "\t".
        const QString text = code == Qt::Key_Space ? " " : code == Qt::Key_Return ? "\r" : "\t";
        post([=] { return std::make_unique<QKeyEvent>(type, code, Qt::NoModifier, text); });
    }

    void post(MakeEvent make) {
        ++figures_.posted;
        // busy_ is the flag given to the latest gesture, so each of its events is counted as
        // posted while busy or not.
        figures_.postedWhileBusy += busy_;
        input_->post(std::move(make));
    }

    // Once the budget is spent, End is pressed once and nothing more is posted. Keys come one time
    // in ten: Tab 1/8, Space 3/8, Return 4/8; how 9 gives a lone release, 8 a lone press, the rest
    // both. The left button has 3/5, right and middle 1/5 each, and half the points are aimed. Of
    // random(20), 0 to 2 (15%) are a lone press, a lone release, or a press released anywhere; 3
    // to 5 (15%) a double-click; the other 14 values (70%) a click.
    void gesture(bool busy) {
        if (!form_ || failed_) return;
        if (figures_.posted >= budget_) {
            if (!endPressed_) pressEnd();
            return;
        }
        busy_ = busy;
        using E = QEvent;
        if (random(100) < 10) {
            // Tab rarely, as it takes the focus to End, where Space ends the game.
            const int keys[] = {Qt::Key_Tab,    Qt::Key_Space,  Qt::Key_Space,  Qt::Key_Space,
                                Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Return};
            const int code = keys[random(std::size(keys))];
            const long how = random(10);
            if (how != 9) key(E::KeyPress, code);
            if (how != 8) key(E::KeyRelease, code);
            return;
        }
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                           Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton button = buttons[random(5)];
        const QPoint at = random(2) == 0 ? aimed() : anywhere();
        switch (random(20)) {
            case 0:
                mouse(E::MouseButtonPress, at, button);
                break;
            case 1:
                mouse(E::MouseButtonRelease, at, button);
                break;
            case 2:
                mouse(E::MouseButtonPress, at, button);
                mouse(E::MouseButtonRelease, anywhere(), button);
                break;
            case 3:
            case 4:
            case 5:
                mouse(E::MouseButtonPress, at, button);
                mouse(E::MouseButtonRelease, at, button);
                mouse(E::MouseButtonDblClick, at, button);
                mouse(E::MouseButtonRelease, at, button);
                break;
            default:
                mouse(E::MouseButtonPress, at, button);
                mouse(E::MouseButtonRelease, at, button);
        }
    }

    void pressEnd() {
        endPressed_ = true;
        // Clicks the centre of End; whatever is there when the events are dispatched receives
        // them.
        const QPoint end = form_->controls().Button3->geometry().center();
        mouse(QEvent::MouseButtonPress, end, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton);
    }

    std::mt19937_64 engine_;
    long budget_;
    TForm1* form_ = nullptr;
    InputQueue* input_ = nullptr;
    bool busy_ = false;
    bool endPressed_ = false;
    long turnsSinceEnd_ = 0;
    bool failed_ = false;
    Figures figures_;
};

void playAndReport(std::uint64_t seed, long events) {
    const Figures f = RandomHands(seed, events).run();
    // A clip never played counts as 0.
    const auto played = [&](const char* clip) {
        const auto found = f.played.find(clip);
        return found == f.played.end() ? 0 : found->second;
    };
    std::cout << "events posted " << f.posted << " (" << f.postedWhileBusy
              << " while an operation ran), dispatched to an open window " << f.delivered
              << ", games " << f.games << ", rounds " << played("START") << ", successes "
              << played("ATARI") << ", failures " << played("HAZURE") << ", deepest nesting "
              << f.deepest << ", highest level " << f.highestLevel << ", checks " << f.checks
              << "\n";
    stress::reportUnreached(
        {{"round", played("START")}, {"success", played("ATARI")}, {"failure", played("HAZURE")}});
    // Fails when a check stopped the run before its budget of events was posted.
    EXPECT_GE(f.posted, events);
}

TEST(FormStress, RandomInputWhileOperationsRunLeavesTheWindowSound) {
    // The seed comes from stress::seed and the budget from MELQUAD_STRESS_EVENTS, 20000 when that
    // is unset.
    playAndReport(stress::seed(), stress::countFromEnv("MELQUAD_STRESS_EVENTS", 20'000));
}

// A run that never reaches a success: it is reported, and judged by its checks alone.
TEST(FormStress, ARunWithoutASuccessIsJudgedByItsChecks) {
    // A fixed seed, so the same sequence of draws is replayed each time.
    playAndReport(886030299607927170, 20'000);
}

}  // namespace

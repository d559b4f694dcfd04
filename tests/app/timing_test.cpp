// The real pauses and clips: while assistive technology is active the GUI thread answers calls
// from other threads during them (as Qt's D-Bus thread posts them), and nothing else.
#include "app/real_timing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include "app/accessibility.h"
#include "app/sound.h"
#include "lateness.h"
#include "media/embedded.h"
#include "riff.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msSince(Clock::time_point then) {
    return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

class Painted final : public QWidget {
public:
    int paints = 0;
    int presses = 0;  // asked for by assistive technology

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    bool event(QEvent* event) override {
        if (event->type() != accessibility::pressEventType()) return QWidget::event(event);
        ++presses;
        return true;
    }
};

// Posts a call to the GUI thread every 25 ms from a thread of its own; each call notes how long
// it waited for an answer.
class Caller {
public:
    Caller()
        : thread_([this] {
              while (!stop_) {
                  const Clock::time_point posted = Clock::now();
                  QMetaObject::invokeMethod(
                      &receiver_, [this, posted] { waited.push_back(msSince(posted)); },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(25ms);
              }
          }) {}
    ~Caller() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::vector<double> waited;

private:
    QObject receiver_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(RealTimingTest, CallsAreAnsweredDuringPausesAndClipsOnlyUnderAssistiveTechnology) {
    Sound sound;  // no sound output here: each clip plays silently for its length
    const media::Item clip = media::embedded().find("RED");
    const double clipMs = double(support::dataChunk(clip.bytes).size()) * 1000.0 / 22050;
    for (bool active : {true, false}) {
        RealTiming timing(
            sound, active ? +[] { return true; } : +[] { return false; });
        Painted widget;
        widget.show();
        QCoreApplication::processEvents();
        widget.paints = 0;
        widget.update();
        accessibility::postPress(&widget);
        bool timerFired = false;
        // (A zero interval is not a timer in Qt 6 but a queued call.)
        QTimer::singleShot(1ms, [&] { timerFired = true; });

        Caller caller;
        const Clock::time_point start = Clock::now();
        timing.pause(400ms);
        const double paused = msSince(start);
        const Clock::time_point playStart = Clock::now();
        timing.play(clip.bytes);
        const double played = msSince(playStart);
        caller.finish();
        const std::size_t answeredDuring = caller.waited.size();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the rest, late

        EXPECT_GE(paused, 400) << active;
        EXPECT_LT(paused, 460) << active << ": the pause outlasted its deadline";
        EXPECT_GE(played, clipMs * 0.95) << active << ": the clip was cut short";
        EXPECT_EQ(widget.paints, 0) << active << ": painted during a pause or clip";
        EXPECT_EQ(widget.presses, 0) << active << ": a press took effect before the next pump";
        EXPECT_FALSE(timerFired) << active << ": a timer ran during a pause or clip";
        if (active)
            support::expectOnTime("call answered after", caller.waited, {-1, -1, 15, 40, 100});
        else
            EXPECT_EQ(answeredDuring, 0u) << "calls were answered without assistive technology";
        QCoreApplication::processEvents();
    }
}

// A pause under assistive technology ends when a plain sleep of the same length would. The two
// run in turns, so that both meet the machine's load alike, for lengths that fall between any
// regular steps a wait might take; their middle overshoots are compared.
TEST(RealTimingTest, APauseUnderAssistiveTechnologyEndsOnTime) {
    Sound sound;
    RealTiming plain(sound, +[] { return false; }), assistive(sound, +[] { return true; });
    Caller caller;
    std::vector<double> plainOver, assistiveOver;
    constexpr int lengths[] = {21, 12, 33, 24, 16, 27, 38, 11};
    for (int round = 0; round < 4; ++round)
        for (int length : lengths) {
            const std::chrono::milliseconds pause(length);
            for (auto [timing, over] :
                 {std::pair{&plain, &plainOver}, {&assistive, &assistiveOver}}) {
                const Clock::time_point start = Clock::now();
                timing->pause(pause);
                over->push_back(msSince(start) - length);
            }
        }
    caller.finish();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    auto middle = [](std::vector<double> v) {
        std::ranges::nth_element(v, v.begin() + std::ssize(v) / 2);
        return v[v.size() / 2];
    };
    const double plainMiddle = middle(plainOver), assistiveMiddle = middle(assistiveOver);
    std::cout << "  pause overshoot, middle: plain sleep " << plainMiddle
              << " ms, under assistive technology " << assistiveMiddle << " ms\n";
    EXPECT_GE(*std::ranges::min_element(assistiveOver), 0) << "a pause ended early";
    EXPECT_LT(assistiveMiddle - plainMiddle, 1.0) << "pauses under assistive technology overshoot";
}

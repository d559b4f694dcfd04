/*
 * Checks when the window's pictures are painted relative to the clips and pauses the fake timing
 * logs. PaintCounter is installed as an event filter on chosen controls just before the action,
 * and the step hook reads its counts as each step is logged. Each test drains pending events with
 * processEvents before the counter is installed, so paints from showing the window are not
 * counted. Posted clicks check how queued input is dispatched at playback's pumps.
 */
#include <QEvent>
#include <map>

#include "fixture.h"
#include "ui_tform1.h"

using game::Control;

namespace {

// Counts the paint events each watched control receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::initializer_list<QWidget*> watched) {
        for (QWidget* w : watched) w->installEventFilter(this);
    }
    // Returns 0 for a widget that was never painted or never watched, without inserting it into
    // the map.
    int operator[](QWidget* w) const { return counts_.contains(w) ? counts_.at(w) : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the paint still reach the widget, so counting never suppresses
        // drawing.
        if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    std::map<QWidget*, int> counts_;
};

}  // namespace

using BoardViewTest = FormTest;

TEST_F(BoardViewTest, ClicksPostedDuringPlaybackAreDispatchedAtItsPumpsInOrder) {
    startPlayersTurn("");
    random.draws = {1, 2};
    // The flag makes the two clicks be posted only once, at the first 100 ms pause. Because they
    // are queued rather than sent, they are dispatched only at later pumps.
    timing->onStep = [&, posted = false](const std::string& step) mutable {
        if (step != "pause 100" || posted) return;
        posted = true;
        postClick(inGreen);
        postClick(inRed);
    };
    click(support::layout::start);
    EXPECT_EQ(form->game().Target, "BYGR");
    // Both wait for yellow's pump; red, still waiting at green's own pump, nests there and is
    // heard before green.
    EXPECT_EQ(clips(), (std::vector<std::string>{"START", "BLUE", "RED", "GREEN", "YELLOW"}));
    // Both posted clicks flashed and played their clips during playback, yet neither was entered.
    EXPECT_EQ(form->game().Entered, "");
}

TEST_F(BoardViewTest, FlashIsOnScreenBeforeItsClipPlays) {
    startPlayersTurn("R");
    QCoreApplication::processEvents();
    PaintCounter paints{form->controls().Image1};
    int paintsAtClip = -1;
    timing->onStep = [&](const std::string& step) {
        if (step == "RED") paintsAtClip = paints[form->controls().Image1];
    };
    click(inRed);
    // A positive count means Image1 had been painted before the RED step was logged.
    EXPECT_GT(paintsAtClip, 0);
}

TEST_F(BoardViewTest, SuccessClipIsHeardBeforeTheSmileIsSeen) {
    startPlayersTurn("Y");
    form->game().Entered = "Y";
    QCoreApplication::processEvents();
    const auto& ui = form->controls();
    PaintCounter paints{ui.Image5, ui.Label1};
    std::map<std::string, int> seenAt;
    // At each step, records the combined paint count of the result picture and the label.
    timing->onStep = [&](const std::string& step) { seenAt[step] = paints[ui.Image5] + paints[ui.Label1]; };
    click(support::layout::judge);
    // Nothing has been painted yet when ATARI plays; the next processEvents lets both paint.
    EXPECT_EQ(seenAt.at("ATARI"), 0);
    QCoreApplication::processEvents();
    EXPECT_GT(paints[ui.Image5], 0);
    EXPECT_GT(paints[ui.Label1], 0);
    EXPECT_EQ(ui.Label1->text(), "OK Next Level ! Push スタート");
}

TEST_F(BoardViewTest, FailureTextAndGlumFaceAppearTogetherAfterTheClip) {
    startPlayersTurn("RB");
    form->game().Entered = "BR";
    QCoreApplication::processEvents();
    const auto& ui = form->controls();
    PaintCounter paints{ui.Image5, ui.Label1};
    std::map<std::string, std::pair<int, int>> seenAt;
    timing->onStep = [&](const std::string& step) {
        // try_emplace keeps the counts from the first time each step name is logged.
        seenAt.try_emplace(step, paints[ui.Image5], paints[ui.Label1]);
    };
    click(inGreen, Qt::RightButton);
    EXPECT_EQ(seenAt.at("HAZURE"), std::make_pair(0, 0));
    EXPECT_GT(seenAt.at("pause 3000").first, 0);
    EXPECT_GT(seenAt.at("pause 3000").second, 0);
    EXPECT_EQ(ui.Label1->text(), "はずれ !　正解はRB");
    EXPECT_TRUE(ui.Label2->isVisible());
    EXPECT_EQ(ui.Label2->text(), "あなたのピコラッタ指数は2です");
}

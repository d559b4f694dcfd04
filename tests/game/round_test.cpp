/*
 * Tests what pressing Start does: the start clip and announcement, the reseed, the colour playback
 * and the hand-over to the player, all on the fake board's virtual clock. Harness::start scripts
 * the colours to be drawn and delivers Start. The tests then read the log, the times of its ops
 * through timeOf, and the control states through Board::state. phasesOfRound queues calls to run
 * at the playback's pumps and so samples the controls in the middle of a round. This works because
 * the fake board delivers due actions from inside pump.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
using fake::Harness;
using fake::Input;
using game::Control;
using Ops = std::vector<std::string>;

// Counts ops that equal the whole string, not ones that merely contain it.
long countOf(const Ops& ops, std::string_view what) {
    return std::ranges::count(ops, std::string(what));
}

// FormCreate alone logs only the status size and leaves every counter at its initial value.
TEST(Round, FormCreateSetsLevelOneAndTheStatusSize) {
    Harness h;
    EXPECT_EQ(h.board.ops(), (Ops{"size 28"}));
    EXPECT_EQ(h.game.Level, 1);
    EXPECT_EQ(h.game.Target, "");
    EXPECT_EQ(h.game.Entered, "");
    EXPECT_EQ(h.game.Recording, 0);
    EXPECT_EQ(h.game.FailLength, 0);
}

// The expected log shows the seed read only after the 2000 ms pause, and each colour as a picture
// change, a pump, a 100 ms pause, its tone, then the other picture.
TEST(Round, AtLevelOnePlaysTheStartClipAnnouncesFlashesTwoColoursAndHandsOver) {
    Harness h;
    const auto mark = h.board.mark();
    h.start("RR");
    EXPECT_EQ(
        h.board.ops(mark),
        (Ops{"input start", "hide Image5", "disable Button1", "play START", "hide Label2",
             "size 28", "disable Button2", "text Label1 ピコラッタスタート", "pump", "pause 2000",
             "reseed", "picture Image1 QUAUTER1", "pump", "pause 100", "play RED",
             "picture Image1 QUAUTER11",
             // the same colour again: white again with no pump in between
             "picture Image1 QUAUTER1", "pump", "pause 100", "play RED", "picture Image1 QUAUTER11",
             "enable Image1", "enable Image2", "enable Image3", "enable Image4",
             "text Label1 あなたの番", "disable Button1", "enable Button2"}));
    // The drawn colours become Target, while Entered stays empty because the playback does not
    // record its flashes.
    EXPECT_EQ(h.game.Target, "RR");
    EXPECT_EQ(h.game.Entered, "") << "the playback's own letters are not the player's entry";
    EXPECT_EQ(h.game.Recording, 0);
    EXPECT_EQ(h.random.draws.size(), 0u);
}

TEST(Round, Timing) {
    Harness h;
    h.start("BG");
    // Because play advances the clock by the clip's length, every later op is offset by the clips
    // before it: the announcement comes after START, the first colour 2000 ms later, and each next
    // colour 100 ms plus the previous tone later.
    const fake::Time start = fake::clipLength("START");
    const fake::Time firstLit = start + 2000ms;
    const fake::Time secondLit = firstLit + 100ms + fake::clipLength("BLUE");
    const fake::Time end = secondLit + 100ms + fake::clipLength("GREEN");
    EXPECT_EQ(h.board.timeOf("play START"), fake::Time{});
    EXPECT_EQ(h.board.timeOf("text Label1 ピコラッタスタート"), start);
    EXPECT_EQ(h.board.timeOf("picture Image2 QUAUTER2"), firstLit);
    EXPECT_EQ(h.board.timeOf("play BLUE"), firstLit + 100ms);
    EXPECT_EQ(h.board.timeOf("picture Image4 QUAUTER4"), secondLit);
    EXPECT_EQ(h.board.timeOf("play GREEN"), secondLit + 100ms);
    EXPECT_EQ(h.board.timeOf("enable Button2"), end);
    // The hand-over is the last op, so the clock stops exactly at its time.
    EXPECT_EQ(h.board.now(), end);
}

TEST(Round, ShowsLevelPlusOneColours) {
    for (int level : {1, 2, 7}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Harness h;
        h.game.Level = level;
        // The round draws Level + 1 colours, so each level takes that many letters from the front
        // of the string: 2, 3 and 8.
        const std::string draws = std::string("RBYGRBYGRBYG").substr(0, level + 1);
        h.start(draws);
        const Ops ops = h.board.ops();
        EXPECT_EQ(h.game.Target, draws);
        EXPECT_EQ(countOf(ops, "play RED") + countOf(ops, "play BLUE") +
                      countOf(ops, "play YELLOW") + countOf(ops, "play GREEN"),
                  level + 1);
        EXPECT_EQ(h.game.Level, level);
    }
}

TEST(Round, EachRoundDrawsAFreshSequenceAfterReseeding) {
    Harness h;
    h.start("RB");
    h.enter("RB");
    h.judge();
    const auto mark = h.board.mark();
    h.start("GYB");
    EXPECT_EQ(h.game.Target, "GYB");
    EXPECT_EQ(countOf(h.board.ops(), "reseed"), 2);
    // pause logs before it advances the clock, so this places the reseed at the end of the 2000 ms
    // pause.
    EXPECT_EQ(h.board.timeOf("reseed", mark), h.board.timeOf("pause 2000", mark) + 2000ms);
}

// A snapshot of what the player can use. quarters needs both the first and the fourth quarter
// enabled.
struct Phase {
    bool start, judge, quarters;
    int recording;
    bool operator==(const Phase&) const = default;
};

// Lets gtest print a Phase when two lists differ.
std::ostream& operator<<(std::ostream& out, const Phase& p) {
    return out << "{start " << p.start << ", judge " << p.judge << ", quarters " << p.quarters
               << ", recording " << p.recording << "}";
}

Phase phaseOf(const Harness& h) {
    return {h.board.state(Control::Button1).enabled, h.board.state(Control::Button2).enabled,
            h.board.state(Control::Image1).enabled && h.board.state(Control::Image4).enabled,
            h.game.Recording};
}

// Looks at the controls at each of the playback's three pumps, and after the hand-over.
std::vector<Phase> phasesOfRound(Harness& h, std::string_view draws) {
    // AtPump{n} counts from the moment of queuing, so the calls run at the first three pumps of
    // the round: the announcement's pump and one pump for each of the two colours. They capture h
    // and seen by reference, which stay alive because start runs synchronously.
    std::vector<Phase> seen;
    for (long n = 1; n <= 3; ++n)
        h.board.queueCall(fake::AtPump{n}, [&] { seen.push_back(phaseOf(h)); });
    h.start(draws);
    seen.push_back(phaseOf(h));
    return seen;
}

// The game's Recording is 0 at the announcement pump and 1 at both colour pumps, then 0 again
// after the hand-over, when Judge and the quarters become enabled.
TEST(Round, ControlsThroughThePhasesOfARound) {
    Harness h;
    EXPECT_EQ(phaseOf(h), (Phase{true, false, false, 0})) << "before the first round";
    EXPECT_EQ(phasesOfRound(h, "YY"), (std::vector<Phase>{{false, false, false, 0},
                                                          {false, false, false, 1},
                                                          {false, false, false, 1},
                                                          {false, true, true, 0}}));
    h.enter("GG");
    h.judge();  // a failure: Judge stays enabled
    // After a failure the quarters stay enabled through the whole next playback; only Start and
    // Judge change.
    EXPECT_EQ(phasesOfRound(h, "BR"), (std::vector<Phase>{{false, false, true, 0},
                                                          {false, false, true, 1},
                                                          {false, false, true, 1},
                                                          {false, true, true, 0}}));
}

// Just after the hand-over Entered is empty. Judge is enabled, so deliver passes both inputs on,
// but neither handler changes anything.
TEST(Round, JudgeRightAfterTheHandOverDoesNothing) {
    Harness h;
    h.start("RB");
    const auto mark = h.board.mark();
    h.judge();
    h.board.deliver(Input::RightPress, Control::Image3);
    // Only the board's own input notes appear, with no presentation after them.
    EXPECT_EQ(h.board.ops(mark), (Ops{"input judge", "input right Image3"}));
    EXPECT_EQ(h.game.Level, 1);
    EXPECT_EQ(h.game.Target, "RB");
}

}  // namespace

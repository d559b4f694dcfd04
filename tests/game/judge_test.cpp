/*
 * Tests how an entry is judged against the drawn sequence, on a Harness whose fake board logs
 * every window call. Each test either sets Level, Target and Entered directly or plays a round
 * through start, enter and judge. It then takes a log mark, judges through the Judge button's
 * handler or a right press on a quarter, and compares the ops logged since the mark. verdictOf
 * reduces such a log to success, failure or nothing by its first op, so a table of targets and
 * entries can be checked without writing out whole logs. The success and failure tests also check
 * the controls, status size and game fields the judgement leaves behind.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expected.h"
#include "harness.h"

namespace {

using namespace std::chrono_literals;
using fake::Harness;
using fake::Input;
using game::Control;
using game::MouseButton;
using Ops = std::vector<std::string>;

enum class Verdict { None, Success, Failure };

// Lets gtest print a Verdict by name in a failed EXPECT_EQ instead of as a raw number; gtest finds
// it by argument-dependent lookup in this namespace.
void PrintTo(Verdict verdict, std::ostream* os) {
    *os << (verdict == Verdict::Success   ? "success"
            : verdict == Verdict::Failure ? "failure"
                                          : "no verdict");
}

// Classifies a judgement by its first logged op, matching the presentations the Success and
// Failure tests spell out in full.
Verdict verdictOf(const Ops& ops) {
    // An empty log means the handler did nothing at all.
    if (ops.empty()) return Verdict::None;
    if (ops.front() == "picture Image5 SMILE") return Verdict::Success;
    if (ops.front() == "size 18") return Verdict::Failure;
    // Any other first op is an unexpected presentation, so the test fails and the result counts as
    // no verdict.
    ADD_FAILURE() << "a judgement began with " << ops.front();
    return Verdict::None;
}

TEST(Judge, ComparesTheWholeEntryWithTheSequence) {
    struct Row {
        const char* target;
        const char* entered;
        Verdict verdict;
    };
    // The rows with an empty target or an empty entry expect no ops, which makes both non-empty a
    // precondition of judging; a prefix or an overlong entry fails like any other mismatch.
    const Row rows[] = {
        {"RBY", "RBY", Verdict::Success},  {"G", "G", Verdict::Success},
        {"RBY", "RB", Verdict::Failure},    // a proper prefix
        {"RBY", "RBYG", Verdict::Failure},  // longer
        {"RBY", "BRY", Verdict::Failure},   // reordered
        {"RBY", "RBG", Verdict::Failure},   // only the last colour wrong
        {"RBY", "GBY", Verdict::Failure},   // only the first colour wrong
        {"", "RB", Verdict::None},         {"RB", "", Verdict::None},
        {"", "", Verdict::None},
    };
    for (const Row& row : rows) {
        // Pass 0 calls the Judge button's handler and pass 1 sends a right press to the first
        // quarter. Both calls bypass the board's enabled checks, so the verdict depends only on
        // Target and Entered.
        for (int via = 0; via < 2; ++via) {
            SCOPED_TRACE(std::string(row.target) + " / " + row.entered +
                         (via ? " right press" : " Judge"));
            // A fresh harness for each case keeps no log, Level or entry from the previous case.
            Harness h;
            h.game.Level = 4;
            h.game.Target = row.target;
            h.game.Entered = row.entered;
            // The mark is taken after FormCreate's "size 28", so only the judgement's own ops are
            // compared.
            const auto mark = h.board.mark();
            if (via == 0)
                h.game.Button2Click();
            else
                h.game.Image1MouseDown(MouseButton::Right);
            EXPECT_EQ(verdictOf(h.board.ops(mark)), row.verdict);
        }
    }
}

TEST(Judge, OnlyTheRightButtonJudges) {
    Harness h;
    h.game.Target = h.game.Entered = "RB";
    for (MouseButton button : {MouseButton::Left, MouseButton::Middle})
        h.game.Image1MouseDown(button);
    // ops(1) skips FormCreate's single "size 28" op; left and middle presses must log nothing.
    EXPECT_EQ(h.board.ops(1), Ops{});
    h.game.Image1MouseDown(MouseButton::Right);
    EXPECT_EQ(verdictOf(h.board.ops(1)), Verdict::Success);
}

// No input is queued, so the whole success presentation has to run with no pump in between.
TEST(Success, PlaysTheClipThenShowsTheFaceAndRaisesTheLevelWithoutAPump) {
    Harness h;
    h.game.Level = 4;
    h.game.Target = h.game.Entered = "RBYGR";
    const auto mark = h.board.mark();
    h.game.Button2Click();
    EXPECT_EQ(h.board.ops(mark), (Ops{"picture Image5 SMILE", "show Image5", "play ATARI",
                                      "size 20", "text Label1 OK Next Level ! Push スタート",
                                      "enable Button1", "disable Button2"}));
    // A success raises Level by one, from 4 to 5, and clears both strings for the next round.
    EXPECT_EQ(h.game.Level, 5);
    EXPECT_EQ(h.game.Target, "");
    EXPECT_EQ(h.game.Entered, "");
}

// A real level-1 round draws two colours. A matching entry raises Level to 2, so the next start
// draws three colours, hides the face again and resets the status size to 28.
TEST(Success, LeavesTheBoardReadyForALongerRound) {
    Harness h;
    h.start("YB");
    h.enter("YB");
    h.judge();
    EXPECT_TRUE(h.board.state(Control::Button1).enabled);
    EXPECT_FALSE(h.board.state(Control::Button2).enabled);
    EXPECT_TRUE(h.board.state(Control::Image5).visible);
    EXPECT_EQ(h.board.state(Control::Image5).picture, "SMILE");
    EXPECT_FALSE(h.board.state(Control::Label2).visible);
    EXPECT_EQ(h.board.state(Control::Label1).text, "OK Next Level ! Push スタート");
    EXPECT_EQ(h.board.statusSize(), 20);
    EXPECT_EQ(h.game.Level, 2);

    h.start("GGR");
    EXPECT_EQ(h.game.Target, "GGR");
    EXPECT_FALSE(h.board.state(Control::Image5).visible);
    EXPECT_EQ(h.board.statusSize(), 28);
}

// The letters a failure replays, each flash followed by the steps that run after every letter.
Ops replayOf(std::string_view letters, std::string_view index) {
    Ops ops;
    // Each letter is followed by the same three ops, so "RB" gives flash R, three ops, flash B,
    // three ops.
    for (char letter : letters) {
        const Ops flash = expected::flash(letter);
        ops.insert(ops.end(), flash.begin(), flash.end());
        ops.insert(ops.end(),
                   {"enable Button1", "text Label2 " + std::string(index), "show Label2"});
    }
    return ops;
}

TEST(Failure, SpellsTheSequencePlaysTheClipShowsTheFaceThenReplays) {
    Harness h;
    h.game.Level = 3;
    h.game.Target = "RBBG";
    h.game.Entered = "RBGB";
    const auto mark = h.board.mark();
    h.game.Button2Click();
    // The failure shows the face only after the HAZURE clip, waits through one pump and a 3000 ms
    // pause, hides it, then replays the target.
    Ops expected{"size 18",     "text Label1 はずれ !\u3000正解はRBBG",
                 "play HAZURE", "picture Image5 BAD",
                 "show Image5", "pump",
                 "pause 3000",  "hide Image5"};
    const Ops replay = replayOf("RBBG", "あなたのピコラッタ指数は4です");
    expected.insert(expected.end(), replay.begin(), replay.end());
    EXPECT_EQ(h.board.ops(mark), expected);

    // play advances the virtual clock by the clip's length, so the face appears exactly one clip
    // length after the mark; the time starts at zero here because nothing has played yet.
    const fake::Time shown = fake::clipLength("HAZURE");
    EXPECT_EQ(h.board.timeOf("picture Image5 BAD", mark), shown);
    EXPECT_EQ(h.board.timeOf("hide Image5", mark), shown + 3000ms);
    // FailLength records the target's length, 4, and Level falls back to 1.
    EXPECT_EQ(h.game.Level, 1);
    EXPECT_EQ(h.game.FailLength, 4);
    EXPECT_EQ(h.game.Target, "RBBG");
    // The replay goes through the click handlers, so the target's letters are appended to the
    // entry: "RBGB" plus "RBBG". Letter keeps the last replayed letter.
    EXPECT_EQ(h.game.Entered, "RBGBRBBG");
    EXPECT_EQ(h.game.Letter, "G");
}

TEST(Failure, StatusTextHasAnOrdinarySpaceBeforeTheBangAndAnIdeographicOneAfter) {
    Harness h;
    h.game.Target = "YG";
    h.game.Entered = "Y";
    // The entry "Y" is a proper prefix of "YG" and is judged a failure.
    h.game.Button2Click();
    const std::string text = h.board.state(Control::Label1).text;
    EXPECT_EQ(text,
              "\xE3\x81\xAF\xE3\x81\x9A\xE3\x82\x8C \x21\xE3\x80\x80"
              "\xE6\xAD\xA3\xE8\xA7\xA3\xE3\x81\xAF"
              "YG");
}

TEST(Failure, LeavesTheGameAtLevelOneWithTheIndexShown) {
    Harness h;
    h.game.Level = 2;
    // At level 2 Start draws three colours, so "RY" is too short.
    h.start("RYB");
    h.enter("RY");
    h.judge();
    EXPECT_TRUE(h.board.state(Control::Button1).enabled);
    EXPECT_TRUE(h.board.state(Control::Button2).enabled);
    EXPECT_FALSE(h.board.state(Control::Image5).visible);
    EXPECT_TRUE(h.board.state(Control::Label2).visible);
    EXPECT_EQ(h.board.state(Control::Label2).text, "あなたのピコラッタ指数は3です");
    EXPECT_EQ(h.board.state(Control::Label1).text, "はずれ !\u3000正解はRYB");
    EXPECT_EQ(h.board.statusSize(), 18);
    EXPECT_EQ(h.game.Level, 1);
    EXPECT_EQ(h.game.Target, "RYB");
    // The failed entry "RY" plus the replayed "RYB".
    EXPECT_EQ(h.game.Entered, "RYRYB");

    // After a failure the quarters stay enabled, so a click still appends to Entered.
    h.enter("G");  // the quarters still flash
    EXPECT_EQ(h.game.Entered, "RYRYBG");
    h.start("BB");
    EXPECT_EQ(h.game.Target, "BB");
    EXPECT_FALSE(h.board.state(Control::Label2).visible);
}

// A twelve-letter target shows its length as two decimal digits in the index.
TEST(Failure, IndexHasTheLengthInDecimal) {
    Harness h;
    h.game.Target = "RBYGRBYGRBYG";
    h.game.Entered = "R";
    h.game.Button2Click();
    EXPECT_EQ(h.board.state(Control::Label2).text, "あなたのピコラッタ指数は12です");
    EXPECT_EQ(h.game.FailLength, 12);
}

// After the first failure Entered is "BG" plus the replayed "GB", which still differs from "GB".
// The second judge therefore fails again with the same ops and appends another "GB".
TEST(Failure, JudgingAgainRepeatsTheSamePresentation) {
    Harness h;
    h.start("GB");
    h.enter("BG");
    auto mark = h.board.mark();
    h.judge();
    const Ops first = h.board.ops(mark);
    mark = h.board.mark();
    h.judge();
    EXPECT_EQ(h.board.ops(mark), first);
    EXPECT_EQ(h.game.Entered, "BGGBGB");
    EXPECT_EQ(h.board.state(Control::Label2).text, "あなたのピコラッタ指数は2です");
}

}  // namespace

// A round won and a round lost, played with the mouse while a screen reader listens and keeps
// asking the window about itself.
#include <algorithm>

#include "fixture.h"

namespace screen_reader {
namespace {

// What the playing thread saw.
struct Played {
    std::string failure, first, second;
    // What went wrong where the rounds could still go on.
    std::vector<std::string> faults;
    std::string smilingName, glumName;
    bool pressSent = false, pressTaken = false;
    Clock::time_point pressAt, firstOn, firstOff, secondOn, secondOff;
};

class ScreenReaderRound : public ScreenReader {
protected:
    // The two rounds, played on the thread that calls it; the reader's work goes to `errands`.
    Played play(Errands& errands) {
        Played p;
        p.first = player.playRound(2);
        if (p.first.size() != 2) return fail(p, "the first round's flashes were not seen");
        pressDuringFlash(errands, p);
        if (!p.failure.empty()) return p;
        const Object picture = control({}, "image");
        auto nameFace = [&](std::string& into) {
            errands.post([&] { into = a11y::nameOf(picture); }, true);
        };
        if (!player.judge(Player::Verdict::Right, p.first, 0, [&] { nameFace(p.smilingName); }))
            return fail(p, "no smiling face after entering " + p.first +
                               " (the second by a press over the bus): " + timeline(p));
        p.second = player.playRound(3);
        if (p.second.size() != 3) return fail(p, "the second round's flashes were not seen");
        std::string wrong = p.second;
        wrong.back() = wrong.back() == 'R' ? 'G' : 'R';
        if (!player.enter(wrong)) return fail(p, "a click on a quarter did not flash");
        if (!player.judge(Player::Verdict::Wrong, p.second, 0, [&] { nameFace(p.glumName); })) {
            p.faults.push_back("the glum face and the replay of " + p.second +
                               " did not come; replayed: " + player.replayed());
            std::size_t from = player.mark();
            session.eyes().waitFor(
                from, [](const auto& c) { return c[4] == white; }, 8s);
        } else if (!player.indexLineSeen()) {
            p.faults.push_back("the index line was not shown");
        }
        return p;
    }

    // Enters the first round: a click on the first quarter and, while it flashes, a press of
    // the second through the screen reader's action.
    void pressDuringFlash(Errands& errands, Played& p) {
        const std::size_t q0 = letters.find(p.first[0]), q1 = letters.find(p.first[1]);
        std::size_t from = player.mark();
        const std::size_t clicked = from;
        player.press(layout::quarters[q0]);
        const auto lit = session.eyes().waitFor(
            from, [&](const auto& c) { return c[q0] == white; }, 2s);
        if (!lit) return void(fail(p, "a click on a quarter did not flash"));
        p.firstOn = lit->at;
        errands.post([&, q1] {
            p.pressAt = Clock::now();
            p.pressSent = true;
            p.pressTaken = a11y::press(quarter(letters[q1]));
        });
        const auto off = session.eyes().waitFor(
            from, [&](const auto& c) { return c[q0] != white; }, 8s);
        if (!off) return void(fail(p, "the clicked quarter stayed white"));
        p.firstOff = off->at;
        // Two flashes of one quarter may keep it white throughout: one run of twice the length.
        const auto once = 110ms + lengthOf(clipOf(p.first[0]));
        if (q0 == q1 && off->at - lit->at > once * 3 / 2) {
            p.secondOn = p.secondOff = off->at;
            return;
        }
        if (secondFlash(p, clicked, q0, q1)) return;
        p.faults.push_back("the quarter pressed over the bus did not flash (" + p.first +
                           (p.pressSent ? ", sent" : ", not sent") +
                           (p.pressTaken ? ", taken)" : ", not taken)"));
        // Clicked instead, so that the rounds go on.
        p.secondOn = p.firstOff;
        if (!player.enter(p.first.substr(1))) fail(p, "a click on a quarter did not flash");
    }

    // Finds the second quarter's white after the click's (frame `from` on), waiting for it to end.
    bool secondFlash(Played& p, std::size_t from, std::size_t q0, std::size_t q1) {
        for (const auto until = Clock::now() + 4s; Clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            const std::vector<Frame> frames = session.eyes().frames();
            // With the same quarter twice, the second flash follows the first's end.
            bool seenFirst = false, afterFirst = q0 != q1;
            std::optional<Clock::time_point> on;
            for (std::size_t i = from; i < frames.size(); ++i) {
                const Frame& f = frames[i];
                const bool lit = f.colours[q1] == white;
                if (q0 == q1 && lit) seenFirst = true;
                if (q0 == q1 && seenFirst && !lit && f.at >= p.firstOff) afterFirst = true;
                if (afterFirst && lit && !on && (q0 != q1 || f.at > p.firstOff)) on = f.at;
                if (on && !lit && f.at > *on) {
                    p.secondOn = *on;
                    p.secondOff = f.at;
                    return true;
                }
            }
        }
        return false;
    }

    // When the press and the two flashes came, in ms from the click's white.
    static std::string timeline(const Played& p) {
        auto at = [&](Clock::time_point t) {
            return std::to_string(std::lround(ms(t - p.firstOn)));
        };
        return "pressed at " + at(p.pressAt) + ", first off at " + at(p.firstOff) +
               ", second on at " + at(p.secondOn) + ", off at " + at(p.secondOff);
    }

    static Played fail(Played& p, std::string why) {
        p.failure = std::move(why);
        return p;
    }
};

// The texts the events carried, in order.
std::vector<std::string> announced(const std::vector<a11y::Heard>& heard) {
    std::vector<std::string> out;
    for (const a11y::Heard& h : heard)
        if (!h.text.empty() && (h.type.find("text-changed:insert") != std::string::npos ||
                                h.type.find("accessible-name") != std::string::npos))
            out.push_back(h.text);
    return out;
}

bool inOrder(const std::vector<std::string>& said, const std::vector<std::string>& expected) {
    auto at = said.begin();
    for (const std::string& line : expected) {
        at = std::find(at, said.end(), line);
        if (at == said.end()) return false;
        ++at;
    }
    return true;
}

TEST_F(ScreenReaderRound, EveryLineIsHeardWithItsTextAndTheWindowAnswersThroughout) {
    launch(true);
    ASSERT_TRUE(window);
    EXPECT_EQ(a11y::roleOf(window), "frame");
    const Object status = control("ピコラッタ"), red = quarter('R');
    ASSERT_TRUE(status && red);

    // Asked every 50 ms while the rounds play: each answer's time, and those that came empty.
    std::vector<double> answers;
    int empty = 0;
    auto ask = [&] {
        for (int question = 0; question < 3; ++question) {
            const auto asked = Clock::now();
            bool answered = true;
            if (question == 0) answered = !a11y::nameOf(status).empty();
            if (question == 1) answered = a11y::textOf(status).has_value();
            if (question == 2) answered = a11y::hasState(red, ATSPI_STATE_ENABLED);
            (void)answered;
            answers.push_back(ms(Clock::now() - asked));
            if (question == 0 && !answered) ++empty;
        }
    };
    Errands errands;
    auto playing = std::async(std::launch::async, [&] { return play(errands); });
    while (playing.wait_for(0s) != std::future_status::ready) {
        const auto next = Clock::now() + 50ms;
        ask();
        reader->dispatch();
        errands.serve();
        std::this_thread::sleep_until(next);
    }
    const Played p = playing.get();
    std::this_thread::sleep_for(300ms);
    reader->dispatch();
    // The answers count as far as the rounds went.
    support::expectOnTime("answers to a screen reader during the rounds", answers,
                          {-1, -1, 50, 100, 250});
    EXPECT_EQ(empty, 0) << "calls that came back empty";
    for (const std::string& fault : p.faults) ADD_FAILURE() << fault;
    ASSERT_EQ(p.failure, "");

    const std::vector<std::string> expected{
        "ピコラッタスタート",           "あなたの番", "OK Next Level ! Push スタート",
        "ピコラッタスタート",           "あなたの番", "はずれ !\u3000正解は" + p.second,
        "あなたのピコラッタ指数は3です"};
    const std::vector<std::string> said = announced(reader->heard());
    std::string heard;
    for (const a11y::Heard& h : reader->heard()) heard += "\n  " + h.type + " \"" + h.text + "\"";
    EXPECT_TRUE(inOrder(said, expected)) << "events heard:" << heard;
    EXPECT_EQ(a11y::textOf(status).value_or("(no text interface)"), expected[5]);

    // The press over the bus went out while the clicked quarter was white, and was taken at
    // the pump after that flash: its flash follows, and the round counts it.
    EXPECT_TRUE(p.pressSent && p.pressAt < p.firstOff)
        << "the screen reader's press could not be sent while the click's flash ran";
    EXPECT_TRUE(p.pressTaken);
    EXPECT_GE(p.secondOn, p.firstOff)
        << "the pressed quarter was painted during the flash: " << ScreenReaderRound::timeline(p);

    EXPECT_FALSE(p.smilingName.empty() || p.glumName.empty());
    EXPECT_NE(p.smilingName, p.glumName) << "the result picture is named the same for both faces";
}

}  // namespace
}  // namespace screen_reader

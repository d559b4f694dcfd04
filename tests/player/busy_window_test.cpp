// The built program on a real X server while it is busy: clicks and End made through the X
// server while an operation runs, as a player makes them.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <iostream>
#include <thread>

#include "app/nesting.h"
#include "player.h"

namespace {

using namespace std::chrono_literals;
using namespace player;

void save(const QImage& shot, const std::string& name) {
    QDir().mkpath(SCREENSHOT_DIR);
    const QString path = QDir(SCREENSHOT_DIR).filePath(QString::fromStdString(name + ".png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    std::cout << "  screenshot " << path.toStdString() << "\n";
}

bool anyLit(const Watcher::Colours& c) {
    return std::any_of(c.begin(), c.begin() + 4, [](std::uint32_t colour) { return colour == white; });
}

// The letters of the quarters that turned white from frame `from` on, in the order they did.
std::string onsets(const Session& session, std::size_t from, std::string_view among = letters) {
    const std::vector<Frame> frames = session.eyes().frames();
    std::string seen;
    for (std::size_t f = std::max<std::size_t>(from, 1); f < frames.size(); ++f)
        for (char letter : among) {
            const std::size_t q = letters.find(letter);
            if (frames[f].colours[q] == white && frames[f - 1].colours[q] != white) seen += letter;
        }
    return seen;
}

class BusyWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(session.launch(MELQUAD_EXECUTABLE), ""); }

    // Plays the first round right: the quarters then take clicks, and Start is enabled.
    void winFirstRound() {
        const std::string target = player.playRound(2);
        ASSERT_EQ(target.size(), 2u) << player.problem();
        ASSERT_TRUE(player.enter(target)) << player.problem();
        ASSERT_TRUE(player.judge(Player::Verdict::Right, target));
    }

    Session session{false, SCREENSHOT_DIR "/../busy-window-game.log"};
    Player player{session};
};

// End is pressed while an operation runs; `press` does what leads up to it and presses End.
struct EndCase {
    const char* name;
    void (*press)(Player& player, Session& session);
    bool flashesFollow;  // the operation still has whole flashes to show after End
};

const EndCase endCases[] = {
    {"StartClip",
     [](Player& p, Session&) {
         p.press(layout::start);
         std::this_thread::sleep_for(500ms);
         p.pressEnd();
     },
     true},
    {"Playback",
     [](Player& p, Session& s) {
         std::size_t from = p.mark();
         p.press(layout::start);
         ASSERT_TRUE(s.eyes().waitFor(from, anyLit, 6s));
         p.pressEnd();
     },
     false},
    {"GlumFace",
     [](Player& p, Session& s) {
         const std::string target = p.playRound(2);
         ASSERT_EQ(target.size(), 2u) << p.problem();
         ASSERT_TRUE(p.enter(target.substr(0, 1))) << p.problem();
         std::size_t from = p.mark();
         p.press(layout::judge);
         ASSERT_TRUE(s.eyes().waitFor(
             from, [](const Watcher::Colours& c) { return c[0] == blue && c[3] == blue; }, 5s));
         p.pressEnd();
     },
     true},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EndWhileBusy : public BusyWindow, public testing::WithParamInterface<EndCase> {};

// The window stays on screen and painted until the operation has run to its end, and goes only
// as the program ends.
TEST_P(EndWhileBusy, WindowStaysUpAndPaintedUntilTheProgramEnds) {
    const EndCase& what = GetParam();
    what.press(player, session);
    if (HasFatalFailure()) return;
    const std::size_t from = player.mark();
    const auto ended = Clock::now();

    Clock::time_point gone{}, exited{};
    bool shot = false;
    for (std::size_t look = from; exited == Clock::time_point{};) {
        const bool shown = session.hands().shownWindows() > 0;
        if (!shown && gone == Clock::time_point{}) gone = Clock::now();
        if (!session.game().running()) exited = Clock::now();
        if (shown && !shot && session.eyes().waitFor(look, anyLit, 0ms)) {
            save(player.snap(), std::string("end-during-") + what.name);
            shot = true;
        }
        ASSERT_LT(Clock::now() - ended, 20s) << "the game did not end after End";
        std::this_thread::sleep_for(5ms);
    }
    const auto code = session.game().wait(1s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    ASSERT_NE(gone, Clock::time_point{}) << "the window never went";
    std::cout << "  window went " << ms(gone - ended) << " ms after End, the program "
              << ms(exited - gone) << " ms later\n";
    // Tens of milliseconds at rest, up to 400 seen under the sanitizers with two CPU hogs;
    // an operation going on without its window would take its seconds.
    EXPECT_LT(ms(exited - gone), 800) << "the operation went on without its window";
    if (what.flashesFollow) {
        EXPECT_TRUE(shot) << "no flash was seen after End";
        EXPECT_GE(onsets(session, from).size(), 1u);
    }
}

std::string caseName(const testing::TestParamInfo<EndCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(EachOperation, EndWhileBusy, testing::ValuesIn(endCases), caseName);

// A click made while the round's colours are shown is dispatched at the next flash's pump and
// joins the round's sequence: after the round the replay shows it.
TEST_F(BusyWindow, ClickDuringAPlaybackJoinsTheRoundsSequence) {
    winFirstRound();
    if (HasFatalFailure()) return;

    char clicked = 0;
    std::size_t look = player.mark();
    const std::string shown = player.playRound(1, [&] {
        // The first frame that showed the colour: the newest may have repainted it already.
        const auto first = session.eyes().waitFor(look, anyQuarterWhite, 0ms);
        if (!first) return;
        clicked = letters[(whiteQuarter(first->colours) + 1) % letters.size()];
        player.press(layout::quarters[letters.find(clicked)]);
    });
    ASSERT_FALSE(shown.empty());
    ASSERT_NE(clicked, 0) << "the frame with the round's first colour was not found";
    std::size_t from = player.mark() == 0 ? 0 : player.mark() - 1;
    ASSERT_TRUE(session.eyes().waitFor(from, atRest, 10s));

    // A one-letter entry misses the round, and the replay shows its sequence: the round's first
    // two colours, the click made during the first and dispatched at the second's pump, and the
    // third colour.
    ASSERT_TRUE(player.enter(std::string(1, clicked == 'R' ? 'B' : 'R'))) << player.problem();
    player.judge(Player::Verdict::Wrong, std::string(4, '?'));
    const std::string replay = player.replayed();
    std::cout << "  first colour " << shown.front() << ", clicked " << clicked << ", replayed "
              << replay << "\n";
    ASSERT_EQ(replay.size(), 4u) << "the click did not join the round's three colours";
    EXPECT_EQ(replay[0], shown.front());
    EXPECT_EQ(replay[2], clicked);
}

// Thousands of clicks queued while the start clip plays: the first ones, on red, fill the nesting
// to its limit, and the others are flashed one at a time in the order made.
TEST_F(BusyWindow, ThousandsOfClicksQueuedDuringAStartClipAreFlashedInOrder) {
    winFirstRound();
    if (HasFatalFailure()) return;

    constexpr int total = 3000;
    std::string made;
    for (int i = 0; i < Nesting::limit; ++i) made += 'R';
    // Blue, yellow and green in an order that never repeats a colour straight away, so that no
    // two clicks in a row form a double-click.
    for (unsigned state = 12345; made.size() < total;) {
        state = state * 1103515245u + 12345u;
        const char next = "BYG"[(state >> 16) % 3];
        if (next != made.back()) made += next;
    }
    constexpr QPoint redPoints[] = {{116, 156}, {160, 200}};

    const std::size_t from = player.mark();
    const auto started = player.press(layout::start);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const char letter = made[i];
        player.press(letter == 'R' ? redPoints[i % 2] : layout::quarters[letters.find(letter)]);
    }
    const double making = ms(Clock::now() - started);
    std::cout << "  " << total << " clicks made in " << making << " ms\n";
    ASSERT_LT(making, 1500) << "the clicks were not all made during the start clip";

    const std::string expected = made.substr(Nesting::limit, 9);
    for (const auto until = Clock::now() + 20s; Clock::now() < until;) {
        if (onsets(session, from, "BYG").size() >= expected.size()) break;
        ASSERT_TRUE(session.game().running())
            << "the game died, exit status " << session.game().wait(0ms).value_or(-2);
        std::this_thread::sleep_for(50ms);
    }
    save(player.snap(), "queued-clicks");
    const std::string seen = onsets(session, from, "BYG");
    std::cout << "  first flashes seen " << seen << ", clicks made " << expected << "\n";
    EXPECT_EQ(seen.substr(0, expected.size()), expected);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(session.game().running()) << "the game died";
    EXPECT_GT(onsets(session, from, "BYG").size(), seen.size()) << "the flashes stopped";
}

}  // namespace

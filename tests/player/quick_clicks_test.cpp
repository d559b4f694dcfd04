// The built program on a real X server: a few quick clicks on the quarters while a round's
// colours are shown, as a player who plays along makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <thread>

#include "lateness.h"
#include "player.h"

namespace {

using namespace std::chrono_literals;
using namespace player;

struct Onset {
    std::size_t quarter;
    Clock::time_point at;
};

// Every quarter's turning white from frame `from` on, in the order seen.
std::vector<Onset> onsets(const Session& session, std::size_t from) {
    const std::vector<Frame> frames = session.eyes().frames();
    std::vector<Onset> seen;
    for (std::size_t f = std::max<std::size_t>(from, 1); f < frames.size(); ++f)
        for (std::size_t q = 0; q < letters.size(); ++q)
            if (frames[f].colours[q] == white && frames[f - 1].colours[q] != white)
                seen.push_back({q, frames[f].at});
    return seen;
}

class QuickClicks : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(session.launch(MELQUAD_EXECUTABLE), ""); }

    // Waits until the board has stayed at rest, unchanged, for a second.
    bool settle() {
        for (const auto until = Clock::now() + 40s; Clock::now() < until;) {
            std::size_t from = player.mark() == 0 ? 0 : player.mark() - 1;
            if (!session.eyes().waitFor(from, atRest, 10s)) return false;
            const std::size_t seen = player.mark();
            std::this_thread::sleep_for(1s);
            if (player.mark() == seen) return true;
        }
        return false;
    }

    struct Round {
        char first = 0;                                                 // the round's first colour
        std::vector<std::pair<std::size_t, Clock::time_point>> clicks;  // quarter, when
        Clock::time_point lastClick;
        std::vector<Onset> seen;
    };

    // Presses Start and, once the round's first colour shows, clicks `count` other quarters at
    // once, and waits for the round's colours to end.
    void clickDuringPlayback(int count, int round, Round& out) {
        const std::size_t from = player.mark();
        player.press(layout::start);
        std::size_t look = from;
        const auto first = session.eyes().waitFor(look, anyQuarterWhite, 8s);
        ASSERT_TRUE(first) << "the round's first colour was not seen";
        const std::size_t lit = whiteQuarter(first->colours);
        ASSERT_LT(lit, letters.size()) << "no quarter white in the frame that showed one";
        out.first = letters[lit];
        // The other three quarters, from a place that changes with the round.
        for (int k = 0; k < count; ++k) {
            const std::size_t q = (lit + 1 + static_cast<std::size_t>(k + round) % 3) % 4;
            out.clicks.emplace_back(q, player.press(layout::quarters[q]));
        }
        out.lastClick = Clock::now();
        ASSERT_TRUE(settle()) << "the round's colours did not end";
        out.seen = onsets(session, from);
    }

    // Misses the round with a one-colour entry; returns its replayed sequence once it has ended.
    std::string missRound(std::size_t sequenceLength) {
        if (!player.enter("R")) return {};
        player.judge(Player::Verdict::Wrong, std::string(sequenceLength, '?'));
        if (!settle()) return {};
        return player.replayed().size() == sequenceLength ? player.replayed() : std::string{};
    }

    // Adds how long after the pump that follows the clicks each clicked quarter turned white.
    // The clicks join the sequence after its second colour, which shows at that pump: a later
    // click on that quarter finds it white already and is not seen.
    static void noteLateness(const Round& r, const std::string& replay, std::vector<double>& late) {
        ASSERT_GE(replay.size(), 2u) << "the replay is shorter than the round's first two colours";
        EXPECT_EQ(replay.front(), r.first);
        const std::size_t second = letters.find(replay[1]);
        const auto pump =
            std::ranges::find_if(r.seen, [&](const Onset& o) { return o.at > r.lastClick; });
        ASSERT_NE(pump, r.seen.end()) << "nothing turned white after the clicks";
        std::ostringstream line;
        line << "  first " << r.first << ", then " << replay[1] << "; clicked";
        for (std::size_t k = 0; k < r.clicks.size(); ++k) {
            const auto [quarter, at] = r.clicks[k];
            line << " " << letters[quarter];
            if (k > 0 && quarter == second) {
                line << " (unseen)";
                continue;
            }
            const auto onset = std::ranges::find_if(
                r.seen, [&](const Onset& o) { return o.quarter == quarter && o.at > at; });
            ASSERT_NE(onset, r.seen.end()) << letters[quarter] << " never turned white";
            late.push_back(ms(onset->at - pump->at));
            line << " +" << late.back();
        }
        std::cout << line.str() << " ms after the pump that follows them\n";
    }

    Session session{false, SCREENSHOT_DIR "/../quick-clicks-game.log"};
    Player player{session};
};

// Each click is dispatched at the pump that follows it, and its flash's own pump dispatches the
// next one: all turn white together, within a frame or so, and their sounds follow one another.
// Held back until the previous clicked flash's sound has ended, each would light a flash later.
TEST_F(QuickClicks, ClicksDuringAPlaybackAllLightAtTheNextPump) {
    // The quarters take clicks once a round has been shown.
    const std::string target = player.playRound(2);
    ASSERT_EQ(target.size(), 2u) << player.problem();
    ASSERT_TRUE(player.enter(target)) << player.problem();
    ASSERT_TRUE(player.judge(Player::Verdict::Right, target));

    std::vector<double> late;
    int level = 2;
    for (int round = 0; round < 4; ++round) {
        const int count = round % 2 == 0 ? 3 : 2;
        Round played;
        clickDuringPlayback(count, round, played);
        if (HasFatalFailure()) return;
        const std::string replay = missRound(static_cast<std::size_t>(level + 1 + count));
        ASSERT_FALSE(replay.empty()) << "the replay was not read";
        noteLateness(played, replay, late);
        if (HasFatalFailure()) return;
        level = 1;
    }
    // The least a flash held back would wait: its predecessor's pause and shortest sound.
    double shortest = 1e9;
    for (char letter : letters) shortest = std::min(shortest, ms(lengthOf(clipOf(letter))));
    support::expectOnTime("clicked quarter white - next pump", late,
                          {-1, -1, 25, 60, 100 + shortest});
}

}  // namespace

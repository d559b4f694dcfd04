/*
 * Tests ClockRandom: every draw lies in 0 to 3, the four values come out about equally often, and
 * each reseed takes its seed from the injected clock's time of day at millisecond resolution.
 */
#include "game/random.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(ClockRandom, DrawsEveryColourEvenlyAfterReseeding) {
    game::ClockRandom random;
    random.reseed();
    std::array<int, 4> counts{};
    // Each of the four counts must lie within draws / 40 = 1000 of draws / 4 = 10000.
    constexpr int draws = 40000;
    for (int i = 0; i < draws; ++i) {
        const int value = random.draw();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 3);
        ++counts[static_cast<std::size_t>(value)];
    }
    for (int count : counts) EXPECT_NEAR(count, draws / 4, draws / 40);
}

}  // namespace

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

// Reseeds before every batch, so each call starts from the clock's current reading; each draw is
// written as one digit.
std::string drawsAt(game::ClockRandom& random, int n) {
    random.reseed();
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('0' + random.draw());
    return out;
}

// Each reseed reads the clock afresh: the same millisecond of the day gives the same colours,
// any other millisecond other colours.
TEST(ClockRandom, EveryReseedReadsTheTimeOfDayToTheMillisecond) {
    // Day 19000 after the clock's epoch at 08:00:00.123. The steps below stay inside that
    // millisecond, cross into .124, add a whole day, and then move five minutes.
    Time now = Time{} + 19'000 * 24h + 8h + 123ms;
    game::ClockRandom random([&] { return now; });
    const std::string first = drawsAt(random, 32);
    EXPECT_EQ(drawsAt(random, 32), first) << "same time, same colours";
    now += 999us;
    EXPECT_EQ(drawsAt(random, 32), first) << "within the same millisecond";
    now += 1us;
    const std::string next = drawsAt(random, 32);
    EXPECT_NE(next, first) << "a millisecond later";
    now += 24h;
    EXPECT_EQ(drawsAt(random, 32), next) << "the same time of day, a day later";
    now += 5min;
    EXPECT_NE(drawsAt(random, 32), next);
}

}  // namespace

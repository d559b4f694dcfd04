#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/random.h"
#include "game/timing.h"
#include "media/catalogue.h"

namespace support {

// Draws the values it was given, in order; a draw beyond them fails the running test.
class ScriptedRandom final : public game::RandomSource {
public:
    // Adds the random values of these colour letters.
    void script(std::string_view letters);

    void reseed() override;
    int draw() override;

    std::deque<int> draws;
    std::function<void()> onReseed;
};

// Instant pauses and clips, each noted in `log` by the clip's name in the catalogue, or as
// "pause N"; `onStep` may act at any of them, as a player would while the game sleeps.
class FakeTiming final : public game::Timing {
public:
    explicit FakeTiming(const media::Catalogue& media) : media_(media) {}

    void pause(std::chrono::milliseconds duration) override;
    void play(std::span<const std::uint8_t> wave) override;

    // The clips played, in order.
    std::vector<std::string> clips() const;

    std::vector<std::string> log;
    std::function<void(const std::string&)> onStep;

private:
    const media::Catalogue& media_;
};

// The names of the catalogue's items, as stored: the clips, and every item.
std::vector<std::string> clipNames();
std::vector<std::string> itemNames();

}  // namespace support

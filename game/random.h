#pragma once

#include <chrono>
#include <functional>
#include <random>

namespace game {

// Source of the colours a playback shows.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed() = 0;
    virtual int draw() = 0;  // uniform over 0..3
};

// Reseeded from the time of day, to the millisecond, as the clock tells it.
class ClockRandom final : public RandomSource {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit ClockRandom(Clock clock = std::chrono::system_clock::now) : clock_(std::move(clock)) {}

    void reseed() override;
    int draw() override;

private:
    Clock clock_;
    std::mt19937 engine_;
    std::uniform_int_distribution<int> colour_{0, 3};
};

}  // namespace game

#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace game {

// The two operations that take real time. Neither dispatches anything.
class Timing {
public:
    virtual ~Timing() = default;
    // Blocks for this long.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // Plays a whole RIFF WAVE image and returns once it has been heard.
    virtual void play(std::span<const std::uint8_t> wave) = 0;
};

}  // namespace game

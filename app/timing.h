#pragma once

#include "game/timing.h"

class Sound;

// Sleeps the calling thread and plays through the sound device.
class RealTiming final : public game::Timing {
public:
    explicit RealTiming(Sound& sound) : sound_(sound) {}
    void pause(std::chrono::milliseconds duration) override;
    void play(std::span<const std::uint8_t> wave) override;

private:
    Sound& sound_;
};

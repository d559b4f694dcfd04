#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace sound {

using Clock = std::chrono::steady_clock;

inline constexpr int rate = 22050;  // mono, signed 16-bit

inline Clock::duration lengthOf(std::size_t samples) {
    return std::chrono::microseconds(static_cast<std::int64_t>(samples) * 1'000'000 / rate);
}

// Something clips are heard through.
class Output {
public:
    virtual ~Output() = default;
    // Plays the samples and returns once the last has been heard, or false (with the reason)
    // once the output has failed; a failed output is not used again.
    virtual bool play(std::span<const std::int16_t> samples, std::string& why) = 0;

    // How the last clip played: how long after its play it started, and whether it was cut short.
    struct Timing {
        Clock::duration late{};
        bool cut = false;
    };
    virtual Timing timing() const { return {}; }

    // A clip may be asked for soon: an output slow to start from rest gets ready for it, without
    // waiting on anything. Returns at once.
    virtual void wake() {}
};

}  // namespace sound

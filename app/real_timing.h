#pragma once

#include "game/timing.h"

class Sound;

// Sleeps the calling thread and plays through the sound device. While assistive technology is
// active, the GUI thread answers its calls during both: they arrive from Qt's D-Bus thread as
// posted meta-calls, and those alone are sent, every millisecond; nothing is painted and no
// player input is dispatched. A clip then plays on a thread of its own while the GUI thread
// waits for it the same way.
class RealTiming final : public game::Timing {
public:
    using Active = bool (*)();
    explicit RealTiming(Sound& sound, Active assistive = defaultActive)
        : sound_(sound), assistive_(assistive) {}
    void pause(std::chrono::milliseconds duration) override;
    void play(std::span<const std::uint8_t> wave) override;

private:
    static bool defaultActive();

    Sound& sound_;
    Active assistive_;
};

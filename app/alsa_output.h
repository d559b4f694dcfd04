#pragma once

#include <alsa/asoundlib.h>

#include <memory>

#include "app/sound_output.h"

namespace sound {

// ALSA's default device, for machines with no sound server. libasound's own error lines are
// kept off standard error: the player is told about missing sound once, in the game's words.
class AlsaOutput final : public Output {
public:
    // The device, or nothing (with the reason) when it cannot be opened.
    static std::unique_ptr<AlsaOutput> open(std::string& why);

    bool play(std::span<const std::int16_t> samples, std::string& why) override;

private:
    struct Closer {
        void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
    };
    explicit AlsaOutput(snd_pcm_t* pcm) : pcm_(pcm) {}

    std::unique_ptr<snd_pcm_t, Closer> pcm_;
};

}  // namespace sound

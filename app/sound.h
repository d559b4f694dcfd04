#pragma once

#include <cstdint>
#include <memory>
#include <span>

// Synchronous clip playback. The output is looked for once the program is up (prepare()), or at
// the first play, so that nothing waits on a sound server before the window is up. Where no
// output can be had, or it is lost or stops answering, each play stays silent but still lasts its
// clip's length, and a later play looks for an output again.
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts connecting to the sound server and returns at once: the connection is made on the
    // output's own thread, and the first play finds it ready on a sink that has settled.
    void prepare();

    // Plays a RIFF WAVE image (8-bit mono 22050 Hz); returns once its last sample has been heard.
    void play(std::span<const std::uint8_t> wave);

    // The player has started something that may play a clip soon: an output slow to start from
    // rest gets ready for it. Returns at once, whatever the server does; does nothing while a
    // clip plays (on another thread) or where no output is ready.
    void wake();

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

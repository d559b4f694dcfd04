/*
 * Plays mono 16-bit clips on ALSA's default device. open() silences libasound's error printing,
 * opens the device, returns it to blocking mode and sets its format, giving the reason on failure.
 * play() then writes one whole clip and returns only once it has been drained.
 */
#include "app/alsa_output.h"

namespace sound {

namespace {

// The device's buffer: small enough that a clip starts at once, big enough not to break up.
constexpr unsigned kLatencyUs = 50'000;

void ignore(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AlsaOutput> AlsaOutput::open(std::string& why) {
    // The handler is process-wide, so every later libasound error is dropped too.
    snd_lib_error_set_handler(&ignore);
    snd_pcm_t* pcm = nullptr;
    // Not blocking on a device another program holds.
    int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0) {
        why = snd_strerror(error);
        return nullptr;
    }
    // Owning the handle from here means each failure below closes the device through the deleter.
    std::unique_ptr<AlsaOutput> output(new AlsaOutput(pcm));
    // Back to blocking, so that writei and drain below wait for the device.
    error = snd_pcm_nonblock(pcm, 0);
    if (error >= 0)
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                   rate, 1, kLatencyUs);
    if (error < 0) {
        why = snd_strerror(error);
        return nullptr;
    }
    return output;
}

bool AlsaOutput::play(std::span<const std::int16_t> samples, std::string& why) {
    snd_pcm_t* pcm = pcm_.get();
    int error = snd_pcm_prepare(pcm);
    // A short write advances by the frames taken; a failed one is recovered quietly and retried
    // until recovery itself fails.
    for (std::size_t at = 0; error >= 0 && at < samples.size();) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data() + at, samples.size() - at);
        if (written < 0)
            error = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        else
            at += static_cast<std::size_t>(written);
    }
    // Drain blocks until the last frame is played, so play returns at the clip's end.
    if (error >= 0) error = snd_pcm_drain(pcm);
    if (error < 0) why = snd_strerror(error);
    return error >= 0;
}

}  // namespace sound

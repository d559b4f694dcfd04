#include "app/sound.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/alsa_output.h"
#include "app/pulse_output.h"

namespace {

using namespace std::chrono_literals;
using sound::Clock;

// An output that is not there is looked for again at most this often.
constexpr auto kRetryInterval = 2s;
// How long a play waits for a connection being made: a local server answers in milliseconds.
constexpr auto kConnectWait = 250ms;
// A clip that starts later than this after its play was held up by the server, which the player
// can hear.
constexpr auto kLateStart = 100ms;

std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

// A clip's samples, signed 16-bit, and its length in samples: the length of its "data" chunk
// (as far as the image holds it), even when its format is not one this plays.
struct Clip {
    std::vector<std::int16_t> samples;
    std::size_t length = 0;
};

bool playable(const std::uint8_t* format, std::size_t size) {
    return size >= 16 && le(format, 2) == 1 && le(format + 2, 2) == 1 &&
           le(format + 4, 4) == sound::rate && le(format + 14, 2) == 8;
}

Clip decode(std::span<const std::uint8_t> wave) {
    Clip clip;
    if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0 ||
        std::memcmp(wave.data() + 8, "WAVE", 4) != 0)
        return clip;
    bool known = false;
    for (std::size_t at = 12; at + 8 <= wave.size();) {
        const std::size_t size = le(&wave[at + 4], 4);
        const std::size_t held = std::min(size, wave.size() - at - 8);
        if (std::memcmp(&wave[at], "fmt ", 4) == 0) known = playable(&wave[at + 8], held);
        if (std::memcmp(&wave[at], "data", 4) == 0) {
            clip.length = held;
            // Each 8-bit sample keeps its value; 16-bit also spares PipeWire's 8-bit gap fill.
            if (known)
                for (std::uint8_t s : wave.subspan(at + 8, held))
                    clip.samples.push_back(static_cast<std::int16_t>((s - 128) * 256));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return clip;
}

}  // namespace

// Chooses the output: a sound server first, ALSA's default device where no server listens,
// silence where neither can be had.
class Sound::Engine {
public:
    void prepare();
    void play(std::span<const std::int16_t> samples, Clock::time_point start);
    void wake();

private:
    sound::Output* output(Clock::time_point start);
    sound::Output* connected(Clock::time_point start);
    void report(bool nowSilent, const std::string& what);
    void reportTiming(const sound::Output& out);

    std::unique_ptr<sound::PulseOutput> pulse_;
    std::unique_ptr<sound::AlsaOutput> alsa_;
    bool serverSeen_ = false;  // a sound server has answered since the program started
    Clock::time_point retryAt_{};
    bool silent_ = false;  // the player has been told that there is no sound
    bool held_ = false;    // the player has been told that sounds come late or cut short
    // A clip may play on a thread of its own while the GUI thread prepares or wakes the output:
    // those never wait for it, since a play under way needs neither.
    std::mutex busy_;
};

void Sound::Engine::prepare() {
    const std::unique_lock lock(busy_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const auto now = Clock::now();
    if (pulse_ || alsa_ || now < retryAt_) return;
    retryAt_ = now + kRetryInterval;
    pulse_ = sound::PulseOutput::connect();
}

void Sound::Engine::play(std::span<const std::int16_t> samples, Clock::time_point start) {
    const std::lock_guard lock(busy_);
    sound::Output* out = output(start);
    if (out == nullptr) return;
    std::string why;
    if (out->play(samples, why)) return reportTiming(*out);
    report(true, why);
    // Both are torn down without waiting on anything.
    pulse_.reset();
    alsa_.reset();
    retryAt_ = Clock::now() + kRetryInterval;
}

void Sound::Engine::wake() {
    const std::unique_lock lock(busy_, std::try_to_lock);
    if (lock.owns_lock() && pulse_) pulse_->wake();
}

sound::Output* Sound::Engine::output(Clock::time_point start) {
    if (alsa_) return alsa_.get();
    if (!pulse_) {
        if (start < retryAt_) return nullptr;
        retryAt_ = start + kRetryInterval;
        pulse_ = sound::PulseOutput::connect();
    }
    return connected(start);
}

// A connection still being made when the play's wait ends is looked at again at a later play.
sound::Output* Sound::Engine::connected(Clock::time_point start) {
    switch (pulse_->wait(start + kConnectWait)) {
        case sound::PulseOutput::State::ready:
            serverSeen_ = true;
            report(false, {});
            return pulse_.get();
        case sound::PulseOutput::State::connecting:
            return nullptr;
        case sound::PulseOutput::State::failed:
            break;
    }
    std::string what = "sound server: " + pulse_->error();
    // ALSA is for machines without a sound server. A server that is there but does not answer
    // (a hung one may also refuse connections, once its queue is full) could hold ALSA's pulse
    // plugin up too.
    const bool tryAlsa = pulse_->refused() && !serverSeen_;
    pulse_.reset();
    std::string why = "not tried";
    if (tryAlsa && (alsa_ = sound::AlsaOutput::open(why))) {
        report(false, {});
        return alsa_.get();
    }
    report(true, what + "; ALSA: " + why);
    return nullptr;
}

// One line on standard error each time sound goes or comes back, not at every retry.
void Sound::Engine::report(bool nowSilent, const std::string& what) {
    if (nowSilent == silent_) return;
    silent_ = nowSilent;
    if (nowSilent)
        std::fprintf(stderr, "melquad: no sound output (%s); the game goes on silently\n",
                     what.c_str());
    else
        std::fprintf(stderr, "melquad: sound output is back\n");
}

// One line when clips start coming late or cut short, not one for each such clip.
void Sound::Engine::reportTiming(const sound::Output& out) {
    const sound::Output::Timing timing = out.timing();
    const bool held = timing.cut || timing.late > kLateStart;
    if (held && !held_) {
        const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(timing.late);
        std::fprintf(stderr, "melquad: a sound %s %lld ms late: the sound server was busy\n",
                     timing.cut ? "was cut short, having started" : "started",
                     static_cast<long long>(late.count()));
    }
    held_ = held;
}

Sound::Sound() : engine_(std::make_unique<Engine>()) {}

Sound::~Sound() = default;

void Sound::prepare() { engine_->prepare(); }

void Sound::wake() { engine_->wake(); }

void Sound::play(std::span<const std::uint8_t> wave) {
    const auto start = Clock::now();
    const Clip clip = decode(wave);
    if (!clip.samples.empty()) engine_->play(clip.samples, start);
    std::this_thread::sleep_until(start + sound::lengthOf(clip.length));
}

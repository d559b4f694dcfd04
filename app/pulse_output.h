#pragma once

#include <pulse/pulseaudio.h>

#include <memory>

#include "app/sound_output.h"

namespace sound {

// One playback stream on a PulseAudio or PipeWire server, kept for the program's life and corked
// between clips. Every wait on the server has a deadline, and a server that misses one is given
// up: nothing here waits on the server without bound, and tearing down never does.
class PulseOutput final : public Output {
public:
    enum class State { connecting, ready, failed };

    // Starts connecting and returns at once; the connection is made on the output's own thread
    // and fails by itself if it is not ready within half a second. `target` is the server's
    // buffer target: the sink then renders about a quarter of it ahead.
    static std::unique_ptr<PulseOutput> connect(
        std::chrono::microseconds target = std::chrono::milliseconds(20));
    ~PulseOutput() override;

    // Waits until the output is ready or has failed, or until the given time.
    State wait(Clock::time_point until);
    // Why it failed, and whether nothing was listening (rather than a server failing to answer).
    std::string error() const;
    bool refused() const;

    bool play(std::span<const std::int16_t> samples, std::string& why) override;
    Timing timing() const override { return timing_; }
    void wake() override;

private:
    struct LoopDeleter {
        void operator()(pa_threaded_mainloop* loop) const;
    };
    struct Deadline;
    struct Clip {
        Clock::time_point called;
        Clock::duration length;
    };

    PulseOutput() = default;
    bool start();
    State state() const;
    void openStream();
    void fail(int error);
    bool waitUntil(const auto& done, Clock::time_point deadline);
    bool complete(pa_operation* operation, Clock::time_point deadline);
    bool answered(pa_operation* operation, Clock::time_point deadline);
    Clock::time_point giveUpAt(const pa_timing_info& info, const Clip& clip);
    void waitForEnd(const Clip& clip);
    void rest();
    void restLater();

    static void onContext(pa_context* context, void* self);
    static void onServer(pa_context* context, const pa_server_info* info, void* self);
    static void onStream(pa_stream* stream, void* self);
    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onDone(pa_stream*, int, void* self);
    static void onRest(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                       void* self);

    std::unique_ptr<pa_threaded_mainloop, LoopDeleter> loop_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* connectTimer_ = nullptr;
    pa_time_event* restTimer_ = nullptr;  // corks a stream left playing (set only while it plays)
    std::chrono::microseconds target_{};
    bool pipewire_ = false;
    int error_ = 0;  // once failed
    Timing timing_;
};

}  // namespace sound

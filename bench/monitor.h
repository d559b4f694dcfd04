#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// A line from sample index to play time.
struct Timeline {
    Clock::time_point start;  // when sample 0 was (or would have been) played
    double usPerSample = 1e6 / 22050;
    Clock::time_point at(std::size_t index) const;
    std::size_t index(Clock::time_point when) const;
};

// What a sink played, and when each piece of it reached the recorder.
struct Recording {
    std::vector<std::uint8_t> samples;  // 8-bit, 22050 Hz
    std::vector<std::pair<double, Clock::time_point>> arrivals;  // (sample index, arrival)
    // The line fitted under the points that arrived between the two times: each point's sample
    // was played no later than it arrived. The slope is fitted too: a null sink runs a little
    // fast.
    Timeline fit(Clock::time_point from, Clock::time_point to) const;
};

// Records a sink's monitor with a client that asks for no latency of its own (a small fragment
// would shrink the sink's block and change what is measured).
class Monitor {
public:
    // `fragment`: zero to ask for none (PulseAudio then passes on each block as rendered, and a
    // point is a delivery's first sample); PipeWire's pulse server holds a recording back to the
    // fragment, so there it is one quantum and a point is a delivery's last sample.
    Monitor(const std::string& server, const std::string& source, std::size_t fragment = 0);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool recording() const { return stream_ != nullptr; }
    // How far ahead of playing the sink renders (and so passes samples to its monitor) for the
    // streams connected now, as the server reports it.
    Clock::duration renderAhead();
    // Stops recording and returns what was recorded.
    Recording finish();

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool lastSample_ = false;
    Recording recording_;
};

}  // namespace bench

#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// What a sink played, and when: each sample's play time is read from a line fitted under the
// (sample index, arrival) points of the deliveries, since a delivery's first sample was played
// no later than it arrived. The slope is fitted too: a null sink runs a little fast.
struct Recording {
    std::vector<std::uint8_t> samples;  // 8-bit, 22050 Hz
    Clock::time_point start;            // when the first was played
    double usPerSample = 1e6 / 22050;
    Clock::time_point at(std::size_t index) const;
};

// Records a sink's monitor with a client that asks for no latency of its own (a small fragment
// would shrink the sink's block and change what is measured).
class Monitor {
public:
    Monitor(const std::string& server, const std::string& source);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool recording() const { return stream_ != nullptr; }
    Recording finish();

private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<std::uint8_t> samples_;
    std::vector<std::pair<double, Clock::time_point>> arrivals_;
};

}  // namespace bench

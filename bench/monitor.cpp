/*
 * Records a PulseAudio sink's monitor on the threaded mainloop and turns the record into play
 * times. The read callback appends each delivery's samples and notes one sample index with its
 * arrival time; fit lays a line under those points, and Timeline maps indices to times and back.
 * renderAhead queries the test sink's latency, and finish stops the stream and copies out the
 * record under the loop's lock.
 */
#include "monitor.h"

#include <algorithm>
#include <thread>

namespace bench {

using namespace std::chrono_literals;

// At the default rate of about 45.35 µs a sample, index 22050 lies one second after start.
Clock::time_point Timeline::at(std::size_t index) const {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double, std::micro>(usPerSample * double(index)));
}

std::size_t Timeline::index(Clock::time_point when) const {
    const double us = std::chrono::duration<double, std::micro>(when - start).count();
    return us <= 0 ? 0 : std::size_t(us / usPerSample);
}

Timeline Recording::fit(Clock::time_point from, Clock::time_point to) const {
    std::vector<std::pair<double, Clock::time_point>> points;
    for (const auto& point : arrivals)
        if (point.second >= from && point.second <= to) points.push_back(point);
    Timeline out;
    // With fewer than two points the default Timeline is returned: the nominal rate and a
    // default-constructed start.
    if (points.size() < 2) return out;
    const auto origin = points.front().second;
    auto us = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::micro>(t - origin).count();
    };
    // The slope through the lowest points of the first and the last fifth: late arrivals, which
    // a least-squares fit would follow, lie above the line.
    auto lowest = [&](std::size_t first, std::size_t end) {
        // The lowest point is the one furthest below a line of the nominal rate, since usPerSample
        // still holds its default here.
        std::size_t best = first;
        for (std::size_t k = first; k < end; ++k)
            if (us(points[k].second) - out.usPerSample * points[k].first <
                us(points[best].second) - out.usPerSample * points[best].first)
                best = k;
        return points[best];
    };
    // Takes a fifth of the points, at least one: with 12 points the first 2 and the last 2 are
    // searched.
    const std::size_t fifth = std::max<std::size_t>(1, points.size() / 5);
    const auto [i1, t1] = lowest(0, fifth);
    const auto [i2, t2] = lowest(points.size() - fifth, points.size());
    if (i2 > i1) out.usPerSample = (us(t2) - us(t1)) / (i2 - i1);
    double below = 1e18;
    // Taking the least residual lowers the line until every point lies on or above it.
    for (const auto& [i, t] : points) below = std::min(below, us(t) - out.usPerSample * i);
    out.start = origin + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::micro>(below));
    return out;
}

Monitor::Monitor(const std::string& server, const std::string& source, std::size_t fragment)
    : lastSample_(fragment > 0) {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "melquad-bench-monitor");
    pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_threaded_mainloop_start(loop_);
    // Waits up to 5 s for the context, unlocking while it sleeps so the loop thread can run the
    // connection's callbacks; a failed context ends the wait.
    const auto until = Clock::now() + 5s;
    pa_threaded_mainloop_lock(loop_);
    while (pa_context_get_state(context_) != PA_CONTEXT_READY && Clock::now() < until &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(5ms);
        pa_threaded_mainloop_lock(loop_);
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
        const pa_sample_spec spec{PA_SAMPLE_U8, 22050, 1};
        stream_ = pa_stream_new(context_, "monitor", &spec, nullptr);
        pa_stream_set_read_callback(stream_, &onRead, this);
        // The -1 fields leave those buffer sizes to the server; only the fragment size is asked
        // for.
        const auto none = static_cast<std::uint32_t>(-1);
        const pa_buffer_attr buffer{none, none, none, none, static_cast<std::uint32_t>(fragment)};
        pa_stream_connect_record(stream_, source.c_str(), fragment > 0 ? &buffer : nullptr,
                                 PA_STREAM_NOFLAGS);
    }
    pa_threaded_mainloop_unlock(loop_);
}

Monitor::~Monitor() {
    // The loop thread is stopped first so that no callback runs while the stream and context are
    // released.
    pa_threaded_mainloop_stop(loop_);
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

void Monitor::onRead(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<Monitor*>(userdata);
    const auto now = Clock::now();
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
        if (bytes == 0) break;
        auto& samples = self->recording_.samples;
        // The point is the delivery's first sample, or its last when a fragment was asked for: 470
        // bytes appended at index 1000 give point 1000, or 1469.
        const std::size_t point = samples.size() + (self->lastSample_ ? bytes - 1 : 0);
        self->recording_.arrivals.emplace_back(double(point), now);
        const auto* from = static_cast<const std::uint8_t*>(data);
        // A null pointer with a size is a hole in the stream; it is filled with 0x80, 8-bit
        // silence, so the indices stay aligned with play time.
        if (data == nullptr)
            samples.insert(samples.end(), bytes, 0x80);
        else
            samples.insert(samples.end(), from, from + bytes);
        pa_stream_drop(stream);
    }
}

Clock::duration Monitor::renderAhead() {
    struct Query {
        pa_threaded_mainloop* loop;
        pa_usec_t latency = 0;
        bool done = false;
    } query{loop_};
    pa_threaded_mainloop_lock(loop_);
    pa_operation* operation = pa_context_get_sink_info_by_name(
        context_, "melquad_test",
        [](pa_context*, const pa_sink_info* info, int, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            if (info != nullptr) q->latency = info->configured_latency;
            q->done = true;
            pa_threaded_mainloop_signal(q->loop, 0);
        },
        &query);
    // pa_threaded_mainloop_wait releases the lock while it waits, so the callback can run and
    // signal; a sink that is not found leaves the latency at 0.
    while (operation != nullptr && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop_);
    if (operation != nullptr) pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(loop_);
    return std::chrono::microseconds(query.latency);
}

Recording Monitor::finish() {
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) pa_stream_disconnect(stream_);
    Recording out = recording_;
    pa_threaded_mainloop_unlock(loop_);
    return out;
}

}  // namespace bench

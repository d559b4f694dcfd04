#include "monitor.h"

#include <algorithm>
#include <thread>

namespace bench {

using namespace std::chrono_literals;

Clock::time_point Recording::at(std::size_t index) const {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double, std::micro>(usPerSample * double(index)));
}

Monitor::Monitor(const std::string& server, const std::string& source) {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "melquad-bench-monitor");
    pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_threaded_mainloop_start(loop_);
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
        pa_stream_connect_record(stream_, source.c_str(), nullptr, PA_STREAM_NOFLAGS);
    }
    pa_threaded_mainloop_unlock(loop_);
}

Monitor::~Monitor() {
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
        self->arrivals_.emplace_back(double(self->samples_.size()), now);
        const auto* from = static_cast<const std::uint8_t*>(data);
        if (data == nullptr)
            self->samples_.insert(self->samples_.end(), bytes, 0x80);
        else
            self->samples_.insert(self->samples_.end(), from, from + bytes);
        pa_stream_drop(stream);
    }
}

Recording Monitor::finish() {
    pa_threaded_mainloop_lock(loop_);
    Recording out{samples_, {}, 1e6 / 22050};
    const auto points = arrivals_;
    pa_threaded_mainloop_unlock(loop_);
    if (points.size() < 2) return out;
    const auto origin = points.front().second;
    auto us = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::micro>(t - origin).count();
    };
    double meanI = 0, meanT = 0;
    for (const auto& [i, t] : points) meanI += i, meanT += us(t);
    meanI /= double(points.size());
    meanT /= double(points.size());
    double sxy = 0, sxx = 0;
    for (const auto& [i, t] : points) sxy += (i - meanI) * (us(t) - meanT), sxx += (i - meanI) * (i - meanI);
    if (sxx > 0) out.usPerSample = sxy / sxx;
    double below = 1e18;
    for (const auto& [i, t] : points) below = std::min(below, us(t) - out.usPerSample * i);
    out.start = origin + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::micro>(below));
    return out;
}

}  // namespace bench

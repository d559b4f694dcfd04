#include "app/pulse_output.h"

#include <algorithm>
#include <cstring>

namespace sound {

namespace {

using namespace std::chrono_literals;

// A healthy local server answers in well under a millisecond.
constexpr auto kReply = 250ms;
constexpr auto kConnect = 500ms;
// How often to ask whether a clip has started playing.
constexpr auto kStartPoll = 10ms;
// The longest a clip waits for a busy sink before it is given up.
constexpr auto kMostPreRoll = 2500ms;
// PipeWire wakes the graph for a corked stream slowly (50-85 ms at its default quantum, against
// 9-14 ms for a stream left playing): within a run of clips (a round's, with the announcement's
// 2 s before its first colour) and after a press that may ask for one, the stream plays silence,
// and it is corked once nothing has asked for a while, so that nothing wakes at rest (about 80
// wake-ups a second while it plays).
constexpr auto kLinger = 3s;

class Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// pa_rtclock and steady_clock both read CLOCK_MONOTONIC.
pa_usec_t rtclockAt(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now());
    return pa_rtclock_now() + static_cast<pa_usec_t>(std::max<std::int64_t>(0, left.count()));
}

// When the stream's last written sample is heard, from the server's timing information. The
// read index runs past the write index once the stream plays silence after it.
Clock::time_point lastHeardAt(const pa_timing_info& info) {
    using std::chrono::microseconds;
    const auto stamp = std::chrono::system_clock::time_point(
        microseconds(std::int64_t{info.timestamp.tv_sec} * 1'000'000 + info.timestamp.tv_usec));
    const std::int64_t queued = (info.write_index - info.read_index) * 1'000'000 / (2 * rate);
    const auto fromNow = stamp + microseconds(info.sink_usec) + microseconds(queued) -
                         std::chrono::system_clock::now();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(fromNow);
}

void unref(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

}  // namespace

struct PulseOutput::Deadline {
    pa_threaded_mainloop* loop;
    bool passed = false;
};

void PulseOutput::LoopDeleter::operator()(pa_threaded_mainloop* loop) const {
    pa_threaded_mainloop_free(loop);
}

std::unique_ptr<PulseOutput> PulseOutput::connect(std::chrono::microseconds target) {
    std::unique_ptr<PulseOutput> output(new PulseOutput);
    output->target_ = target;
    if (!output->start() && output->error_ == 0) output->error_ = PA_ERR_INTERNAL;
    return output;
}

bool PulseOutput::start() {
    loop_.reset(pa_threaded_mainloop_new());
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_.get()), "melquad");
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &onContext, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error_ = pa_context_errno(context_);
        return false;
    }
    connectTimer_ =
        pa_context_rttime_new(context_, rtclockAt(Clock::now() + kConnect), &onTimeout, this);
    return pa_threaded_mainloop_start(loop_.get()) == 0;
}

// The output's thread only ever polls, never waits on the server, so it stops at once even
// when the server has stopped answering; closing the connection sends nothing that waits.
PulseOutput::~PulseOutput() {
    if (!loop_) return;
    pa_threaded_mainloop_stop(loop_.get());
    if (connectTimer_ != nullptr) pa_threaded_mainloop_get_api(loop_.get())->time_free(connectTimer_);
    if (restTimer_ != nullptr) pa_threaded_mainloop_get_api(loop_.get())->time_free(restTimer_);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
}

PulseOutput::State PulseOutput::state() const {
    if (error_ != 0) return State::failed;
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) return State::ready;
    return State::connecting;
}

PulseOutput::State PulseOutput::wait(Clock::time_point until) {
    if (!loop_ || context_ == nullptr) return state();
    const Lock lock(loop_.get());
    waitUntil([this] { return state() != State::connecting; }, until);
    return state();
}

std::string PulseOutput::error() const { return pa_strerror(error_); }

bool PulseOutput::refused() const { return error_ != 0 && error_ != PA_ERR_TIMEOUT; }

// With the loop locked: gives the server up, and wakes whoever waits on it.
void PulseOutput::fail(int error) {
    if (error_ != 0) return;
    error_ = error != 0 ? error : PA_ERR_UNKNOWN;
    pa_context_disconnect(context_);
    pa_threaded_mainloop_signal(loop_.get(), 0);
}

// With the loop locked: waits until done() or the output fails, or until the deadline passes.
bool PulseOutput::waitUntil(const auto& done, Clock::time_point deadline) {
    Deadline alarm{loop_.get()};
    pa_time_event* timer = pa_context_rttime_new(
        context_, rtclockAt(deadline),
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
            auto* passed = static_cast<Deadline*>(userdata);
            passed->passed = true;
            pa_threaded_mainloop_signal(passed->loop, 0);
        },
        &alarm);
    if (timer == nullptr) return done();
    while (!done() && error_ == 0 && !alarm.passed) pa_threaded_mainloop_wait(loop_.get());
    pa_threaded_mainloop_get_api(loop_.get())->time_free(timer);
    return done();
}

// With the loop locked: whether the server acknowledged the operation before the deadline.
bool PulseOutput::complete(pa_operation* operation, Clock::time_point deadline) {
    if (operation == nullptr && error_ == 0) fail(pa_context_errno(context_));
    if (operation == nullptr) return false;
    const bool done = waitUntil(
        [operation] { return pa_operation_get_state(operation) == PA_OPERATION_DONE; }, deadline);
    pa_operation_unref(operation);
    return done && error_ == 0;
}

// With the loop locked: as complete(), and gives the server up if it missed the deadline.
bool PulseOutput::answered(pa_operation* operation, Clock::time_point deadline) {
    if (complete(operation, deadline)) return true;
    fail(PA_ERR_TIMEOUT);
    return false;
}

bool PulseOutput::play(std::span<const std::int16_t> samples, std::string& why) {
    const Lock lock(loop_.get());
    if (state() != State::ready) {
        why = error();
        return false;
    }
    const Clip clip{Clock::now(), lengthOf(samples.size())};
    timing_ = {};
    if (restTimer_ != nullptr) {
        pa_threaded_mainloop_get_api(loop_.get())->time_free(restTimer_);
        restTimer_ = nullptr;
    }
    unref(pa_stream_flush(stream_, nullptr, nullptr));
    const bool written = pa_stream_write(stream_, samples.data(), samples.size_bytes(), nullptr,
                                         0, PA_SEEK_RELATIVE) == 0;
    unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
    // PipeWire holds back a last piece shorter than its quantum until a drain, and its timing
    // information runs about a quantum early: there the drain's acknowledgement marks the end.
    // A live server acknowledges the drain within a quantum of the clip's end.
    if (written && pipewire_) {
        if (answered(pa_stream_update_timing_info(stream_, &onDone, loop_.get()),
                     Clock::now() + kReply)) {
            const pa_timing_info* info = pa_stream_get_timing_info(stream_);
            answered(pa_stream_drain(stream_, &onDone, loop_.get()),
                     info != nullptr ? giveUpAt(*info, clip) : clip.called + clip.length + kReply);
        }
    } else if (written) {
        waitForEnd(clip);
    }
    if (pipewire_ && written && error_ == 0)
        restLater();
    else
        rest();
    if (!written) fail(pa_context_errno(context_));
    if (error_ == 0) return true;
    why = error_ == PA_ERR_TIMEOUT ? "the sound server stopped answering" : error();
    return false;
}

// With the loop locked: when to give the clip up, from when the server says it will be heard.
// A sink still playing what it rendered before the stream lowered its latency (up to 2 s of
// silence, on a sink that rewinds only a little) makes it wait: it is then played whole and late.
Clock::time_point PulseOutput::giveUpAt(const pa_timing_info& info, const Clip& clip) {
    const auto start = lastHeardAt(info) - clip.length;
    timing_.late = std::clamp<Clock::duration>(start - clip.called, {}, kMostPreRoll);
    return clip.called + timing_.late + clip.length + kReply;
}

// With the loop locked: waits until the last sample written has been heard, or until the server
// has had time to play it; a server that misses a reply's deadline is given up. A prediction
// made before the stream is seen playing may still move; one made after it is confirmed once.
void PulseOutput::waitForEnd(const Clip& clip) {
    auto giveUp = clip.called + clip.length + kReply;
    bool seenPlaying = false;
    int confirmed = 0;
    while (confirmed < 2 && Clock::now() < giveUp) {
        if (!answered(pa_stream_update_timing_info(stream_, &onDone, loop_.get()),
                      std::min(giveUp, Clock::now() + kReply)))
            return;
        const pa_timing_info* info = pa_stream_get_timing_info(stream_);
        if (info == nullptr) return fail(PA_ERR_INTERNAL);
        // The whole clip was written at once: a stream that stops playing once it has started
        // has run out of it, which a confirmation asked just after the end may find.
        if (seenPlaying && !info->playing) return;
        if (!seenPlaying) giveUp = giveUpAt(*info, clip);
        seenPlaying = seenPlaying || info->playing;
        const auto next = info->playing ? lastHeardAt(*info) : Clock::now() + kStartPoll;
        confirmed += info->playing;
        waitUntil([] { return false; }, std::min(giveUp, next));
    }
    timing_.cut = confirmed < 2 && error_ == 0;
}

void PulseOutput::onContext(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseOutput*>(userdata);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            unref(pa_context_get_server_info(context, &onServer, self));
            self->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->fail(pa_context_errno(context));
            break;
        default:
            break;
    }
    pa_threaded_mainloop_signal(self->loop_.get(), 0);
}

void PulseOutput::openStream() {
    const pa_sample_spec spec{PA_SAMPLE_S16NE, rate, 1};
    stream_ = pa_stream_new(context_, "melquad", &spec, nullptr);
    if (stream_ == nullptr) return fail(pa_context_errno(context_));
    pa_stream_set_state_callback(stream_, &onStream, this);
    const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1),
                                static_cast<std::uint32_t>(pa_usec_to_bytes(
                                    static_cast<pa_usec_t>(target_.count()), &spec)),
                                0, static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        fail(pa_context_errno(context_));
}

void PulseOutput::onServer(pa_context*, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<PulseOutput*>(userdata);
    self->pipewire_ = info != nullptr && info->server_name != nullptr &&
                      std::strstr(info->server_name, "PipeWire") != nullptr;
}

void PulseOutput::onStream(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseOutput*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self->fail(pa_context_errno(self->context_));
    pa_threaded_mainloop_signal(self->loop_.get(), 0);
}

void PulseOutput::onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                            void* userdata) {
    auto* self = static_cast<PulseOutput*>(userdata);
    if (self->state() == State::connecting) self->fail(PA_ERR_TIMEOUT);
}

// With the loop locked: stops the stream, dropping whatever is left of the clip.
void PulseOutput::rest() {
    unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
    unref(pa_stream_flush(stream_, nullptr, nullptr));
}

// With the loop locked: corks the stream once it has lingered, unless a clip or a wake comes first.
void PulseOutput::restLater() {
    const pa_usec_t at = rtclockAt(Clock::now() + kLinger);
    if (restTimer_ != nullptr)
        pa_context_rttime_restart(context_, restTimer_, at);
    else
        restTimer_ = pa_context_rttime_new(context_, at, &onRest, this);
}

// Only PipeWire is slow to start a corked stream; on PulseAudio it would only add wake-ups. An
// empty stream uncorked plays silence until a clip is written into it.
void PulseOutput::wake() {
    if (!loop_) return;
    const Lock lock(loop_.get());
    if (!pipewire_ || state() != State::ready) return;
    if (restTimer_ == nullptr) unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
    restLater();
}

void PulseOutput::onRest(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                         void* userdata) {
    auto* self = static_cast<PulseOutput*>(userdata);
    api->time_free(event);
    self->restTimer_ = nullptr;
    if (self->error_ == 0) self->rest();
}

void PulseOutput::onDone(pa_stream*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace sound

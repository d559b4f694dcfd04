// A program's first clips, played within two seconds of the server's start, on the three kinds
// of server players have: PulseAudio with a desktop's rewinding sink, PulseAudio rendering only
// what it plays (byte-exact), and PipeWire with its pulse server at its default quantum. Each is
// recorded by a client that asks for no latency of its own, which would change the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/sound.h"
#include "lateness.h"
#include "pulse.h"
#include "temp_dir.h"
#include "tests/sound/test_clips.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using support::PrivatePulse;
namespace fs = std::filesystem;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

enum class Kind { rewinding, exact, pipewire };

std::string nameOf(Kind kind) {
    switch (kind) {
        case Kind::rewinding:
            return "PulseAudioRewindingSink";
        case Kind::exact:
            return "PulseAudioExactSink";
        case Kind::pipewire:
            return "PipeWire";
    }
    return {};
}

std::string testName(const testing::TestParamInfo<Kind>& info) { return nameOf(info.param); }

void PrintTo(Kind kind, std::ostream* out) { *out << nameOf(kind); }

// Watches a recording's file grow, to learn when each sample reached it: the monitor passes a
// sample on once it is rendered, at or before it is heard.
class Arrivals {
public:
    explicit Arrivals(fs::path file) : file_(std::move(file)), thread_([this] { run(); }) {}
    ~Arrivals() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // When the file first held this many bytes; nothing if it never did.
    std::optional<Clock::time_point> when(std::size_t bytes) const {
        const std::lock_guard lock(mutex_);
        for (const auto& [at, size] : seen_)
            if (size >= bytes) return at;
        return std::nullopt;
    }

private:
    void run() {
        while (!stop_) {
            std::error_code error;
            const auto size = fs::file_size(file_, error);
            if (!error) {
                const std::lock_guard lock(mutex_);
                if (seen_.empty() || seen_.back().second != size) seen_.emplace_back(Clock::now(), size);
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    const fs::path file_;
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::size_t>> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FirstPlay : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        const bool pipewire = GetParam() == Kind::pipewire;
        if (pipewire ? !support::PrivatePipeWire::available() : !PrivatePulse::available())
            GTEST_SKIP() << "this sound server, pactl or parec is not installed";
        if (pipewire) {
            pipewire_ = std::make_unique<support::PrivatePipeWire>(dir_.path());
            if (!pipewire_->start()) GTEST_SKIP() << "a private PipeWire did not come up";
            address_ = pipewire_->address();
        } else {
            pulse_ = std::make_unique<PrivatePulse>(
                dir_.path(), false,
                GetParam() == Kind::exact ? PrivatePulse::Sink::exact
                                          : PrivatePulse::Sink::rewinding);
            ASSERT_TRUE(pulse_->start()) << "server did not come up";
            address_ = pulse_->address();
        }
        setenv("PULSE_SERVER", address_.c_str(), 1);
        recorder_.emplace(address_, dir_.path() / "recording.wav", support::Recorder::Asks::nothing);
        arrivals_.emplace(recorder_->file());
    }

    // Whether the server has a playback stream of the program's within a second.
    bool streamAppears() const {
        for (const auto until = Clock::now() + 1s; Clock::now() < until;) {
            if (!support::playbackStreams(address_).empty()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Judges each clip whole in the recording, and each play's return against when the clip's
    // last sample reached the monitor. A rewinding sink's monitor blanks up to one rewind at a
    // clip's start; PipeWire resamples, so there the clips are counted as stretches of sound.
    void expectHeardWhole(const std::vector<Bytes>& clips, const std::vector<Clock::time_point>& returns) {
        const std::size_t header = recorder_->headerBytes();
        const Bytes heard = recorder_->finish();
        arrivals_->stop();
        if (GetParam() == Kind::pipewire) return expectStretches(heard, clips);
        const std::size_t blanked = GetParam() == Kind::rewinding ? 128 : 0;
        std::vector<double> late;
        std::size_t from = 0;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const Bytes tail(clips[i].begin() + static_cast<std::ptrdiff_t>(blanked), clips[i].end());
            const std::size_t at = find(heard, tail, from);
            ASSERT_LT(at, heard.size()) << "clip " << i << " cut short, or not heard in order";
            from = at + tail.size();
            const auto arrived = arrivals_->when(header + from);
            ASSERT_TRUE(arrived.has_value());
            late.push_back(ms(returns[i] - *arrived));
        }
        // Before its last sample reached the monitor, a play returned early; a quarter of a
        // second after, it was held to a deadline rather than ended by the sound.
        support::expectOnTime("play return - its last sample rendered", late, {-3, -3, 40, 100, 150});
    }

    static void expectStretches(const Bytes& heard, const std::vector<Bytes>& clips) {
        const auto found = stretches(heard);
        ASSERT_EQ(found.size(), clips.size()) << "clips lost, or sound between them";
        for (std::size_t i = 0; i < found.size(); ++i) {
            const auto expected = static_cast<std::size_t>(std::ranges::count_if(clips[i], sounding));
            std::cout << "  heard " << found[i].sounding << " samples sounding of " << expected << "\n";
            EXPECT_GE(found[i].sounding, expected * 3 / 4) << "clip " << i << " cut short";
        }
    }

    support::TempDir dir_{"melquad_first_play"};
    std::unique_ptr<PrivatePulse> pulse_;
    std::unique_ptr<support::PrivatePipeWire> pipewire_;
    std::string address_;
    std::optional<support::Recorder> recorder_;
    std::optional<Arrivals> arrivals_;
};

// The output is connected once the program is up, before its first play; that play, and the
// ones after it, are heard whole, each ending its play as its last sample is heard, even when the
// sink keeps the first waiting behind what it rendered before. A wait heard by the player is said
// once on standard error.
TEST_P(FirstPlay, IsConnectedBeforeAndHeardWholeEvenIfTheSinkMakesItWait) {
    testing::internal::CaptureStderr();
    Sound sound;
    sound.prepare();
    EXPECT_TRUE(streamAppears()) << "the output is connected only at the first play";
    const std::vector<Bytes> clips{samples(9443, 51), samples(5000, 52), samples(7000, 53)};
    std::vector<Clock::time_point> returns;
    std::vector<double> late;
    for (const Bytes& clip : clips) {
        const auto called = Clock::now();
        sound.play(waveImage(clip));
        returns.push_back(Clock::now());
        late.push_back(ms(returns.back() - called) - lengthMs(clip.size()));
        std::cout << "  play - clip " << late.back() << " ms\n";
        std::this_thread::sleep_for(100ms);
    }
    // PipeWire's pulse server passes a recording that asks nothing on in large pieces.
    std::this_thread::sleep_for(GetParam() == Kind::pipewire ? 2500ms : 300ms);
    const std::string told = testing::internal::GetCapturedStderr();
    std::cout << told;
    ASSERT_NO_FATAL_FAILURE(expectHeardWhole(clips, returns));
    if (late.front() > 200) {
        EXPECT_EQ(told.find("melquad: a sound started "), 0u) << "a late clip left unsaid";
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    }
    if (*std::ranges::max_element(late) < 50) {
        EXPECT_EQ(told, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, FirstPlay,
                         testing::Values(Kind::rewinding, Kind::exact, Kind::pipewire), testName);

}  // namespace

// Playback through a private PipeWire's pulse server, as Debian's desktops have it, at the graph's
// default quantum. The tests share one server: each takes seconds to come up.
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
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

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How much longer than its clip a play lasted.
double playLate(Sound& sound, const Bytes& clip) {
    const auto start = Clock::now();
    sound.play(waveImage(clip));
    return ms(Clock::now() - start) - lengthMs(clip.size());
}

class PipeWire : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!support::PrivatePipeWire::available()) return;
        dir_ = new support::TempDir("melquad_pipewire");
        server_ = new support::PrivatePipeWire(dir_->path());
        up_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        delete dir_;
        server_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!support::PrivatePipeWire::available())
            GTEST_SKIP() << "PipeWire cannot be started here: pipewire, pipewire-pulse, "
                            "wireplumber, dbus-daemon, pactl or parec missing";
        if (!up_)
            GTEST_SKIP() << "a private PipeWire did not come up (see "
                         << dir_->path() / "server.log" << ")";
        setenv("PULSE_SERVER", server_->address().c_str(), 1);
    }

    static inline support::TempDir* dir_ = nullptr;
    static inline support::PrivatePipeWire* server_ = nullptr;
    static inline bool up_ = false;
};

// The graph resamples the clips (22050 Hz to its own rate and back), so they are found as
// stretches of sound with about as many sounding samples as the clips have; PipeWire's fill of a
// stream's gaps with full-scale samples, a click at each clip's end, would add a quantum's worth.
TEST_F(PipeWire, ClipsAreHeardInOrderWithoutClicksAndPlaysLastTheirClips) {
    Sound sound;
    sound.play(waveImage(samples(1000, 40)));  // connects
    support::Recorder recorder(server_->address(), dir_->path() / "recording.wav");
    std::this_thread::sleep_for(1s);

    const Bytes clips[] = {samples(13430, 41), samples(9443, 42), samples(10951, 43)};
    std::vector<double> late;
    for (const Bytes& clip : clips) {
        late.push_back(playLate(sound, clip));
        std::cout << "  clip " << lengthMs(clip.size()) << " ms, play - clip " << late.back()
                  << " ms\n";
        EXPECT_GE(late.back(), 0);
        std::this_thread::sleep_for(100ms);
    }
    // A few quanta late at most; held to the output's 250 ms deadline would be a fault.
    support::expectOnTime("play - clip", late, {-1, -1, 60, 200, 200});
    std::this_thread::sleep_for(300ms);
    const auto found = stretches(recorder.finish());
    ASSERT_EQ(found.size(), std::size(clips)) << "clips lost, or sound between them";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto expected = static_cast<std::size_t>(std::ranges::count_if(clips[i], sounding));
        std::cout << "  heard " << lengthMs(found[i].end - found[i].first) << " ms, "
                  << found[i].sounding << " samples sounding of " << expected << " expected\n";
        // The resampler and a starved graph each take sounding samples away: a few, and under
        // load a gap of tens of milliseconds (30 ms seen with the sanitizers and two CPU hogs).
        EXPECT_LE(found[i].sounding, expected + 60) << "a click in clip " << i;
        EXPECT_GE(found[i].sounding, expected * 3 / 4) << "clip " << i << " not heard";
    }
}

// Another client on the graph (here a recorder that asks for no latency, on a desktop any other
// stream) keeps it running at its default quantum of 21 ms, and a stream of the output's smaller
// quantum started from rest then waits 50-60 ms for the graph to change over; one that keeps
// running between clips starts the next within a quantum or two. A clip in a run of clips, or
// one that follows a press made 80 ms before it (a person's click lasts that long from press to
// release), finds it running: each is as prompt as the simplest client's stream, which never
// rests. Over 3 s after its last clip the output has rested (its stream corked) again.
TEST_F(PipeWire, AClipAfterAPressOrInARunFindsTheGraphRunning) {
    const support::Recorder other(server_->address(), dir_->path() / "other.wav",
                                  support::Recorder::Asks::nothing);
    Sound sound;
    sound.prepare();
    const Bytes clip = samples(4000, 60);
    playLate(sound, clip);  // connects

    std::vector<double> inRun;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(150ms);
        inRun.push_back(playLate(sound, clip));
    }
    std::vector<double> pressed;
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(3500ms);
        sound.wake();
        std::this_thread::sleep_for(80ms);
        pressed.push_back(playLate(sound, clip));
    }
    std::vector<double> simplest;
    {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, 22050, 1};
        pa_simple* stream = pa_simple_new(nullptr, "melquad-test", PA_STREAM_PLAYBACK, nullptr,
                                          "yardstick", &spec, nullptr, nullptr, nullptr);
        ASSERT_NE(stream, nullptr);
        std::vector<std::int16_t> wide;
        for (std::uint8_t s : clip) wide.push_back(static_cast<std::int16_t>((s - 128) * 256));
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(150ms);
            const auto start = Clock::now();
            pa_simple_write(stream, wide.data(), wide.size() * 2, nullptr);
            pa_simple_drain(stream, nullptr);
            if (i > 0) simplest.push_back(ms(Clock::now() - start) - lengthMs(clip.size()));
        }
        pa_simple_free(stream);
    }
    support::expectNoLater("a clip in a run: play - clip", inRun,
                           "the simplest client, never resting", simplest, 15);
    support::expectNoLater("a clip 80 ms after a press, after a rest: play - clip", pressed,
                           "a clip in a run", inRun, 15);
}

}  // namespace
